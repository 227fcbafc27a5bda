(string) @string
(number) @number
[ (true) (false) (null) ] @constant
(pair key: (string) @property)
