(comment) @comment
(string) @string
(template_string) @string
(regex) @string
(number) @number
[
  "const" "let" "var" "function" "return" "if" "else" "for" "while" "do"
  "switch" "case" "default" "break" "continue" "class" "extends" "implements"
  "interface" "enum" "import" "export" "from" "as" "new" "delete" "typeof"
  "instanceof" "in" "of" "async" "await" "yield" "throw" "try" "catch" "finally"
  "public" "private" "protected" "readonly" "static" "abstract" "type"
  "namespace" "declare" "get" "set"
] @keyword
[ (true) (false) (null) (undefined) ] @constant
(type_identifier) @type
(predefined_type) @type
(property_identifier) @property
(required_parameter pattern: (identifier) @parameter)
(optional_parameter pattern: (identifier) @parameter)
(call_expression function: (identifier) @function)
(call_expression function: (member_expression property: (property_identifier) @function))
