# Reads one agent hook's JSON (standard input) and prints the agent signals that report it to the
# Tolva pane, as OSC 777 notifications titled "tolva://agent". Run with LC_ALL=C (bytes) and
# -v event=<what happened> -v kind=<agent kind>, -v channel=1 for a report file and -v cut=<bytes>
# for the most the input may hold (tolva-hook.sh passes no more); it exits 3 when the input filled
# that much, so the caller passes over the rest. Codex's notify event comes in TOLVA_HOOK_JSON
# instead, and then the input is not read.
#
# Whatever the input, the work is bounded: it is read as one record (line by line would copy it
# again for each line), and values nested deeper than any field read are passed over without
# recursion (awk's own stack ends a deep recursion with an error).
#
# Every value printed has lost C0 and C1 controls, DEL and "|" and is cut to 1 KiB on a character
# boundary, so nothing an agent or a prompt holds can end the sequence or forge a field. A folder
# or a branch that would lose anything that way is not reported at all: a changed one would name
# another.
#
# Besides the event's own facts, each report of the agent's work names the checkout it works in
# (TOLVA_HOOK_GIT_TOP and TOLVA_HOOK_GIT_BRANCH, found by tolva-hook.sh) and, when the agent
# updates its task list, the task now in progress.

BEGIN {
    limit = 1024
    maxDepth = 32
    RS = "^$"
    for (c = 1; c < 256; c++)
        ORD[sprintf("%c", c)] = c
    HEX = "0123456789abcdef"
    if (event == "notify") {
        text = ENVIRON["TOLVA_HOOK_JSON"]
        exit
    }
}

{ text = $0 }

END {
    s = text
    n = length(s)
    i = 1
    value("", 0)
    report()
    if (cut > 0 && n >= cut)
        exit 3
}

function skipSpace() {
    while (i <= n && index(" \t\r\n", substr(s, i, 1)) > 0)
        i++
}

# One JSON value at i; strings and scalars of the top object and of the objects inside it are kept
# in V under "key" or "key.inner". The items of a task list (a tool's "todos" or "plan") are read
# one at a time into E; the first one in progress gives TASK.
function value(path, depth,    c, key, start, list) {
    skipSpace()
    c = substr(s, i, 1)
    if ((c == "{" || c == "[") && depth >= maxDepth) {
        skip()
        return
    }
    if (c == "{") {
        i++
        skipSpace()
        if (substr(s, i, 1) == "}") { i++; return }
        while (i <= n) {
            skipSpace()
            if (substr(s, i, 1) != "\"") { i = n + 1; return }
            key = string(1)
            skipSpace()
            if (substr(s, i, 1) != ":") { i = n + 1; return }
            i++
            value(depth == 0 ? key : path "." key, depth + 1)
            skipSpace()
            c = substr(s, i, 1)
            i++
            if (c == ",") continue
            if (c != "}") i = n + 1
            return
        }
        return
    }
    if (c == "[") {
        list = path == "tool_input.todos" || path == "tool_input.plan"
        i++
        skipSpace()
        if (substr(s, i, 1) == "]") { i++; return }
        while (i <= n) {
            if (list) split("", E)
            value(list ? "@item" : path, depth + 1)
            if (list && TASK == "" && E["status"] == "in_progress")
                TASK = E["activeForm"] != "" ? E["activeForm"] : E["content"] != "" ? E["content"] : E["step"] != "" ? E["step"] : E["description"]
            skipSpace()
            c = substr(s, i, 1)
            i++
            if (c == ",") continue
            if (c != "]") i = n + 1
            return
        }
        return
    }
    if (c == "\"") {
        c = string(depth <= 2 || path ~ /^@item\./)
        if (depth <= 2) V[path] = c
        else if (path ~ /^@item\.[^.]*$/) E[substr(path, 7)] = c
        return
    }
    start = i
    while (i <= n && index(",}] \t\r\n", substr(s, i, 1)) == 0)
        i++
    if (depth <= 2) V[path] = substr(s, start, i - start)
}

# The object or array at i, passed over whole: brackets counted, strings read past.
function skip(    level, w, c) {
    level = 0
    while (i <= n) {
        w = substr(s, i, 256)
        if (!match(w, /[][{}"]/)) {
            i += length(w)
            continue
        }
        i += RSTART - 1
        c = substr(s, i, 1)
        if (c == "\"") {
            string(0)
            continue
        }
        i++
        if (c == "{" || c == "[")
            level++
        else if (--level == 0)
            return
    }
}

# The JSON string at i, decoded when `keep` (up to a few KiB: only 1 KiB is ever printed).
function string(keep,    out, w, j, c, code, low, found) {
    i++
    out = ""
    while (i <= n) {
        w = substr(s, i, 256)
        found = match(w, /["\\]/)
        j = found ? i + RSTART - 1 : i + length(w)
        if (keep && length(out) < 4 * limit) out = out substr(s, i, j - i)
        i = j
        if (!found) continue
        c = substr(s, i, 1)
        if (c == "\"") { i++; return out }
        c = substr(s, i + 1, 1)
        if (c == "u") {
            code = hex(substr(s, i + 2, 4))
            i += 6
            if (code >= 55296 && code < 56320 && substr(s, i, 2) == "\\u") {
                low = hex(substr(s, i + 2, 4))
                if (low >= 56320 && low < 57344) {
                    code = 65536 + (code - 55296) * 1024 + (low - 56320)
                    i += 6
                }
            }
            if (keep) out = out utf8(code)
        } else {
            i += 2
            # A line break stays one: a patch's lines are read apart; printed, it is a space.
            if (keep) out = out (c == "n" ? "\n" : c == "r" || c == "t" ? " " : c == "b" || c == "f" ? "" : c)
        }
    }
    return out
}

function hex(h,    k, d, v) {
    v = 0
    h = tolower(h)
    for (k = 1; k <= 4; k++) {
        d = index(HEX, substr(h, k, 1))
        if (d == 0) return -1
        v = v * 16 + d - 1
    }
    return v
}

# Control characters and lone surrogates give nothing.
function utf8(code) {
    if (code < 32 || (code >= 127 && code < 160) || (code >= 55296 && code < 57344)) return ""
    if (code < 128) return sprintf("%c", code)
    if (code < 2048) return sprintf("%c%c", 192 + int(code / 64), 128 + code % 64)
    if (code < 65536) return sprintf("%c%c%c", 224 + int(code / 4096), 128 + int(code / 64) % 64, 128 + code % 64)
    return sprintf("%c%c%c%c", 240 + int(code / 262144), 128 + int(code / 4096) % 64, 128 + int(code / 64) % 64, 128 + code % 64)
}

function clean(v,    k, b, need) {
    gsub(/\n/, " ", v)
    gsub(/[\001-\037\177|]/, "", v)
    gsub(/\302[\200-\237]/, "", v)
    if (length(v) <= limit) return v
    v = substr(v, 1, limit)
    # Drop a character the cut left incomplete.
    for (k = limit; k > limit - 4; k--) {
        b = ORD[substr(v, k, 1)]
        if (b < 128) return v
        if (b >= 192) {
            need = b >= 240 ? 4 : b >= 224 ? 3 : 2
            return limit - k + 1 >= need ? v : substr(v, 1, k - 1)
        }
    }
    return v
}

function first(a, b, c, d, e, f) {
    if (V[a] != "") return V[a]
    if (V[b] != "") return V[b]
    if (V[c] != "") return V[c]
    if (V[d] != "") return V[d]
    if (V[e] != "") return V[e]
    return V[f]
}

function field(key, v) {
    v = clean(v)
    return v == "" ? "" : "|" key "=" v
}

# Only as it is: a path or a name that cleaning would change is left out.
function exact(key, v) {
    return v == "" || clean(v) != v ? "" : "|" key "=" v
}

# A path named from the session's folder when it lies inside it.
function relative(path, folder) {
    return folder != "" && index(path, folder "/") == 1 ? substr(path, length(folder) + 2) : path
}

# What the agent asks to do, as a person would say it ("Claude wants to write hello.txt"): the
# files a patch adds, edits or deletes, the file it writes, edits or reads (named from the
# session's folder), the command it runs, the page it fetches, else the tool it uses.
function asks(agent, tool, folder,    lines, n, k, verb, path, count, only, name, input) {
    input = V["tool_input.command"]
    if (tool == "apply_patch") {
        n = split(input, lines, "\n")
        count = 0
        for (k = 1; k <= n; k++) {
            if (!match(lines[k], /^\*\*\* (Add|Update|Delete) File: /))
                continue
            verb = substr(lines[k], 5, 3) == "Add" ? "add" : substr(lines[k], 5, 3) == "Del" ? "delete" : "edit"
            path = relative(substr(lines[k], RLENGTH + 1), folder)
            only = count == 0 ? verb : only == verb ? verb : "change"
            name = path
            count++
        }
        if (count == 1)
            return agent " wants to " only " " name
        if (count > 1)
            return agent " wants to " only " " count " files"
    }
    path = relative(first("tool_input.file_path", "tool_input.notebook_path", "tool_input.path", "", "", ""), folder)
    if (tool == "Write" && path != "")
        return agent " wants to write " path
    if ((tool == "Edit" || tool == "MultiEdit" || tool == "NotebookEdit") && path != "")
        return agent " wants to edit " path
    if (tool == "Read" && path != "")
        return agent " wants to read " path
    if (tool == "Bash" && input != "")
        return agent " wants to run " input
    if (tool == "WebFetch" && V["tool_input.url"] != "")
        return agent " wants to fetch " V["tool_input.url"]
    return tool == "" ? "" : agent " wants to use " tool
}

# Codex's own message from a failed request: the API's error body is JSON that names it.
function codexError(text,    m) {
    if (match(text, /"message": *"[^"]*"/)) {
        m = substr(text, RSTART, RLENGTH)
        sub(/^"message": *"/, "", m)
        return substr(m, 1, length(m) - 1)
    }
    return text
}

function emit(body) {
    printf "\033]777;notify;tolva://agent;%s\007", body
}

function report(    session, tool, target, failed, text, work, folder, wait) {
    # A report left in the application's folder names the session's folder first: the pane is
    # found by it.
    if (channel != "") {
        folder = V["cwd"]
        printf "cwd=%s\n", clean(folder) == folder ? folder : ""
    }
    session = field("session", first("session_id", "conversation_id", "thread-id", "sessionId", "", ""))
    work = exact("branch", ENVIRON["TOLVA_HOOK_GIT_BRANCH"]) exact("editroot", ENVIRON["TOLVA_HOOK_GIT_TOP"])
    if (event == "session-start") {
        emit("kind=" clean(kind))
        # Compaction and a resumed session go on with the same work: only a new session resets it.
        emit((V["source"] == "compact" || V["source"] == "resume" ? "session" : "idle") session work)
    } else if (event == "prompt-submit") {
        emit("kind=" clean(kind))
        emit("working" session field("goal", first("prompt", "user_prompt", "", "", "", "")) work)
    } else if (event == "pre-tool-use") {
        tool = first("tool_name", "toolName", "tool", "", "", "")
        target = first("tool_input.file_path", "tool_input.path", "tool_input.command", "tool_input.url", "tool_input.pattern", "tool_input.query")
        # A task tool that marks one task in progress without a list.
        if (TASK == "" && V["tool_input.status"] == "in_progress")
            TASK = V["tool_input.activeForm"] != "" ? V["tool_input.activeForm"] : V["tool_input.subject"]
        emit("working" session work field("task", TASK) field("tool", tool) (tool == "" ? "" : field("target", target)))
    } else if (event == "post-tool-use") {
        # Between a tool and the next step the agent works on; the tool it named is over.
        emit("working" session work)
    } else if (event == "stop") {
        # Claude Code ends a turn the API failed with StopFailure; Gemini CLI's AfterAgent puts
        # this text in place of the answer when the turn produced none, as a failed request
        # leaves it.
        text = first("last_assistant_message", "prompt_response", "", "", "", "")
        failed = V["status"] == "error" || V["hook_event_name"] == "StopFailure" || text == "[no response text]"
        emit((failed ? "failed" : "done") session (text == "[no response text]" ? "" : field("summary", text)) work)
    } else if (event == "permission-request") {
        tool = first("tool_name", "toolName", "", "", "", "")
        text = V["message"] != "" ? V["message"] : asks(toupper(substr(kind, 1, 1)) substr(kind, 2), tool, V["cwd"])
        emit("awaiting" session "|reason=permission" field("summary", text))
    } else if (event == "notification") {
        # Only a question waits for the user. Claude Code's idle_prompt ("Claude is waiting for
        # your input") comes a minute after a turn whose end its Stop already reported: nothing
        # was asked.
        text = tolower(V["notification_type"] " " V["message"])
        if (V["notification_type"] == "elicitation_dialog")
            emit("awaiting" session "|reason=question" field("summary", V["message"]))
        else if (text !~ /idle_prompt|waiting for your input/ && text ~ /permission/)
            emit("awaiting" session "|reason=permission" field("summary", V["message"]))
    } else if (event == "interrupt") {
        emit("interrupted" session work)
    } else if (event == "pre-model-request") {
        emit("working" session work)
    } else if (event == "post-model-request") {
        # Codex asks again after a failed request, after a pause that doubles with each attempt
        # (0.2 s, 0.4 s … 3.2 s for its five retries): the failure stands once that pause has passed
        # without another request of the session, which a later report of it calls off. The pane
        # holds no report back longer than its own limit.
        if (V["status"] == "failed") {
            wait = V["attempt_number"] + 0
            wait = 1 + 0.22 * 2 ^ ((wait < 1 ? 1 : wait > 5 ? 5 : wait) - 1)
            emit("failed" session field("summary", codexError(V["error"])) sprintf("|settle=%.1f", wait) work)
        }
    } else if (event == "notify") {
        # Codex's notify also ends the hidden turn in which it titles a new session from its first
        # prompt: that turn is not the user's.
        if (V["type"] == "agent-turn-complete" && index(V["input-messages"], "Generate a concise, single-line task title") != 1)
            emit("done" session field("summary", V["last-assistant-message"]) work)
    }
}
