#!/usr/bin/env python3
"""A scripted language server for the client's tests: fake_lsp_server.py <scenario> [log file].

Every message it reads is appended to the log file (one JSON text a line) when one is given.
Scenarios (what it does beyond answering "initialize", "shutdown" and "exit" like a server):
  normal        answers requests: completion items, a definition, diagnostics after didOpen
  silent        reads everything and never answers
  header-only   answers every request with a header and no body
  huge-length   answers with Content-Length 16777217 and nothing after it
  garbage       sends broken JSON and a batch before each answer
  die           exits as soon as a request other than initialize arrives
  ignore-term   ignores SIGTERM and never exits by itself
  stderr-flood  writes 4 MB to standard error before each answer
  server-request sends a request of its own whose id equals the client's pending id, then answers
"""
import json
import os
import signal
import sys

scenario = sys.argv[1] if len(sys.argv) > 1 else "normal"
log_path = sys.argv[2] if len(sys.argv) > 2 else None
stdin = sys.stdin.buffer
stdout = sys.stdout.buffer


def log(message):
    if log_path:
        with open(log_path, "a", encoding="utf-8") as f:
            f.write(json.dumps(message) + "\n")


def read_message():
    length = None
    while True:
        line = stdin.readline()
        if not line:
            return None
        if line in (b"\r\n", b"\n"):
            break
        name, _, value = line.decode("ascii").partition(":")
        if name.strip().lower() == "content-length":
            length = int(value.strip())
    body = stdin.read(length)
    if len(body) < length:
        return None
    return json.loads(body)


def write_raw(data):
    stdout.write(data)
    stdout.flush()


def send(message):
    body = json.dumps(message).encode("utf-8")
    write_raw(b"Content-Length: %d\r\n\r\n" % len(body) + body)


def answer(message, result):
    if scenario == "header-only":
        write_raw(b"Content-Length: 20\r\n\r\n")
        return
    if scenario == "huge-length":
        write_raw(b"Content-Length: 16777217\r\n\r\n")
        return
    if scenario == "garbage":
        for junk in (b"{not json", b"[1, 2, 3]", b"42"):
            write_raw(b"Content-Length: %d\r\n\r\n" % len(junk) + junk)
    if scenario == "stderr-flood":
        chunk = b"x" * 65536
        for _ in range(64):
            sys.stderr.buffer.write(chunk)
        sys.stderr.buffer.flush()
    if scenario == "server-request":
        send({"jsonrpc": "2.0", "id": message["id"], "method": "window/showMessageRequest",
              "params": {"type": 3, "message": "hello"}})
    send({"jsonrpc": "2.0", "id": message["id"], "result": result})


if scenario == "ignore-term":
    signal.signal(signal.SIGTERM, signal.SIG_IGN)

while True:
    message = read_message()
    if message is None:
        if scenario == "ignore-term":
            signal.pause()
        sys.exit(0)
    log(message)
    method = message.get("method")
    if "id" not in message:
        if method == "exit":
            sys.exit(0)
        if method == "textDocument/didOpen" and scenario == "normal":
            document = message["params"]["textDocument"]
            send({"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics",
                  "params": {"uri": document["uri"], "version": document["version"], "diagnostics": [
                      {"range": {"start": {"line": 0, "character": 0}, "end": {"line": 0, "character": 3}},
                       "severity": 1, "message": "fake error"}]}})
        continue
    if "method" not in message:
        continue  # the client's answer to a request of ours
    if method == "initialize":
        send({"jsonrpc": "2.0", "id": message["id"], "result": {"capabilities": {
            "textDocumentSync": 2, "completionProvider": {"resolveProvider": True}}}})
        continue
    if method == "shutdown":
        send({"jsonrpc": "2.0", "id": message["id"], "result": None})
        continue
    if scenario == "silent" or scenario == "ignore-term":
        continue
    if scenario == "die":
        os._exit(3)
    if method == "textDocument/completion":
        answer(message, {"isIncomplete": False, "items": [{"label": "alpha", "kind": 3}, {"label": "beta"}]})
    elif method == "textDocument/definition":
        answer(message, [{"uri": message["params"]["textDocument"]["uri"],
                          "range": {"start": {"line": 1, "character": 2}, "end": {"line": 1, "character": 5}}}])
    else:
        answer(message, None)
