#!/usr/bin/env python3
"""Reads an interface-test launch of tolva from outside, through the accessibility bus.

Run under a private session bus (dbus-run-session); starts its own X server. Usage:
    interface_test_probes.py TOLVA_EXECUTABLE
Exit status 0 when every check holds, 77 when a needed tool is missing, 1 otherwise.
"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77


def skip(reason):
    print(f"SKIP: {reason}")
    sys.exit(SKIP)


for tool in ("Xvfb", "xdotool", "jq"):
    if shutil.which(tool) is None:
        skip(f"needs {tool}")
if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
    skip("needs a session bus (run under dbus-run-session)")
# The accessibility bus's socket lies in XDG_RUNTIME_DIR, else in a fixed place under the cache
# folder, where a bus another test's session started takes it over: run on a private bus whose
# runtime folder is this run's own.
if os.environ.get("TOLVA_PROBE_RUNTIME") != os.environ.get("XDG_RUNTIME_DIR", ""):
    runtime = tempfile.mkdtemp(prefix="tolva-a11y-runtime-")
    os.environ["XDG_RUNTIME_DIR"] = runtime
    os.environ["TOLVA_PROBE_RUNTIME"] = runtime
    session = shutil.which("dbus-run-session")
    if session is None:
        skip("needs dbus-run-session")
    os.execv(session, [session, "--", sys.executable] + sys.argv)
try:
    import pyatspi  # noqa: E402
except ImportError:
    skip("needs python3-pyatspi")

tolva = sys.argv[1]
failures = []
passes = []


def check(name, condition, detail=""):
    print(("ok   " if condition else "FAIL ") + name + (f": {detail}" if detail and not condition else ""))
    (passes if condition else failures).append(name)


def wait_until(condition, timeout=30.0):
    """Polls an outside process's state until the condition holds or the time is up."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(0.05)


def start_display():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1400x900x24", "-nolisten", "tcp"],
                              pass_fds=(write_end,), stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.name == "tolva":
            return app
    return None


def elements(root):
    """Every accessible below root by name: the status elements carry their identifier as name."""
    found = {}
    stack = [root]
    while stack:
        node = stack.pop()
        try:
            name = node.name
            if name.startswith("kavrello.") or name.startswith("rightPanel."):
                found[name] = node.description
            stack.extend(node.getChildAtIndex(i) for i in range(node.childCount))
        except Exception:  # an element that went away while walking
            continue
    return found


def stop(process):
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(20)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def read(identifier):
    app = application()
    return elements(app).get(identifier) if app is not None else None


home = tempfile.mkdtemp(prefix="tolva-a11y-")
env = dict(os.environ)
env.update({
    "HOME": home,
    "XDG_CONFIG_HOME": os.path.join(home, ".config"),
    "XDG_DATA_HOME": os.path.join(home, ".local/share"),
    "XDG_STATE_HOME": os.path.join(home, ".local/state"),
    "XDG_CACHE_HOME": os.path.join(home, ".cache"),
    "SHELL": "/bin/bash",
    "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
    "QT_ACCESSIBILITY": "1",
    "QT_QPA_PLATFORM": "xcb",
    "NO_AT_BRIDGE": "0",
})
env.pop("TOLVA_TEST_HOST", None)
server, display = start_display()
env["DISPLAY"] = display
os.environ["DISPLAY"] = display
workspace = os.path.join(home, "workspace")
os.makedirs(workspace)
try:
    app_process = subprocess.Popen([tolva, "--uitest-keyboard-navigation", "--uitest-workspace-root", workspace, "--uitest-theme-fixture",
                                    "--uitest-settings", "tolva.terminal.scrollbackLines=700"],
                                   env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        check("the application reaches the accessibility bus", wait_until(lambda: application() is not None))
        responder = wait_until(lambda: read("kavrello.realFirstResponder") == "terminal" and "terminal")
        check("kavrello.realFirstResponder reads terminal", responder == "terminal", str(read("kavrello.realFirstResponder")))
        state = wait_until(lambda: (read("kavrello.visibleTerminalState") or "").startswith("registered=true") and read("kavrello.visibleTerminalState"))
        check("kavrello.visibleTerminalState describes the focused pane", bool(state), str(read("kavrello.visibleTerminalState")))
        check("kavrello.windowCount reads 1", wait_until(lambda: read("kavrello.windowCount") == "1"), str(read("kavrello.windowCount")))
        check("kavrello.closeConfirmation reads none", read("kavrello.closeConfirmation") == "none")
        tolva_app = application()
        editor_names = sorted(name for name in (elements(tolva_app) if tolva_app else {}) if name.startswith("kavrello.editor."))
        check("the editor's 19 elements are published", len(editor_names) == 19, str(editor_names))
        check("kavrello.workspaceCount reads the fixture's 3", wait_until(lambda: read("kavrello.workspaceCount") == "3"),
              str(read("kavrello.workspaceCount")))
        check("kavrello.activeFocusTarget reads center", wait_until(lambda: read("kavrello.activeFocusTarget") == "center"),
              str(read("kavrello.activeFocusTarget")))
        active = read("kavrello.activeWorkspace") or ""
        layout = read("kavrello.activeWorkspaceLayoutState") or ""
        check("the layout state names the active workspace", active not in ("", "none") and layout.startswith(f"workspace={active} focus="),
              f"{active!r} / {layout!r}")
        frame = re.compile(r"^[1-9][0-9]*x[1-9][0-9]*@-?[0-9]+,-?[0-9]+$")
        for name in ("kavrello.windowSize", "kavrello.centerFrame", "kavrello.terminalFrame"):
            check(f"{name} is a measured frame", wait_until(lambda: frame.match(read(name) or "")), str(read(name)))
        shell = re.compile(r"^left=(true|false):[0-9]+ right=(true|false):[0-9]+ bottom=(true|false):[0-9]+ status=(true|false)$")
        check("kavrello.shellLayoutState reads the panels", bool(shell.match(read("kavrello.shellLayoutState") or "")),
              str(read("kavrello.shellLayoutState")))
        check("kavrello.shellLayoutSnapshot summarises the session",
              (read("kavrello.shellLayoutSnapshot") or "").startswith("v1 areas=3 active="), str(read("kavrello.shellLayoutSnapshot")))
        appearance = read("kavrello.terminal.appearance") or ""
        check("a forced setting reaches kavrello.terminal.appearance", appearance.startswith("fontSize=") and appearance.endswith(" scrollback=700"),
              appearance)
        sizes = {name: os.path.getsize(os.path.join(workspace, "Fixtures", name))
                 for name in ("ImportableTheme.json", "ImportableThemeBroken.json", "ImportableTheme.itermcolors")
                 if os.path.exists(os.path.join(workspace, "Fixtures", name))}
        check("the theme fixtures are written", sizes == {"ImportableTheme.json": 287, "ImportableThemeBroken.json": 36,
                                                          "ImportableTheme.itermcolors": 615}, str(sizes))

        subprocess.run(["xdotool", "key", "--clearmodifiers", "x"], env=env, check=True)
        keys = wait_until(lambda: (read("kavrello.keyboardDiagnostics") or "").startswith("root:") and read("kavrello.keyboardDiagnostics"))
        check("a key reaches kavrello.keyboardDiagnostics", bool(keys), str(read("kavrello.keyboardDiagnostics")))

        # Held down while the element is read: letting go of Ctrl is a key event of its own.
        subprocess.run(["xdotool", "keydown", "--clearmodifiers", "ctrl+shift+l"], env=env, check=True)
        logs = os.path.join(home, ".local/state/tolva/logs")
        exported = wait_until(lambda: [f for f in os.listdir(logs) if f.startswith("diag-2")] if os.path.isdir(logs) else [])
        # The key's auto-repeat may export again a second later, under another name.
        check("Ctrl+Shift+L writes a diagnostics file", len(exported) >= 1, str(exported))
        if exported:
            path = os.path.join(logs, exported[0])
            with open(path, "rb") as handle:
                contents = handle.read()
            rewritten = subprocess.run(["jq", "-c", "-S", ".", path], capture_output=True, check=False).stdout
            check("jq -c -S reproduces the file", contents and rewritten == contents)
            kinds = {json.loads(line)["kind"] for line in contents.splitlines()}
            check("the file holds the process samples", "processSample" in kinds, str(kinds))
            def names_an_export():
                text = read("kavrello.keyboardDiagnostics") or ""
                return text.startswith("diagExport:diag-") and os.path.exists(os.path.join(logs, text[len("diagExport:"):]))
            check("kavrello.keyboardDiagnostics names the file", wait_until(names_an_export), str(read("kavrello.keyboardDiagnostics")))
        subprocess.run(["xdotool", "keyup", "l", "shift", "ctrl"], env=env, check=True)

        # The right panel: its fixed keyboard-navigation state over the active workspace, the fixture's
        # first folder.
        check("rightPanel.selectedTab reads files", wait_until(lambda: read("rightPanel.selectedTab") == "files"),
              str(read("rightPanel.selectedTab")))
        check("rightPanel.sourceControl.rootSummary names the active workspace's folder",
              wait_until(lambda: read("rightPanel.sourceControl.rootSummary") == "Workspace-A"),
              str(read("rightPanel.sourceControl.rootSummary")))
        check("rightPanel.sourceControl.resourceCount reads the fixture's 3",
              wait_until(lambda: read("rightPanel.sourceControl.resourceCount") == "3"), str(read("rightPanel.sourceControl.resourceCount")))
        check("rightPanel.files.selectedItem reads none", read("rightPanel.files.selectedItem") == "none", str(read("rightPanel.files.selectedItem")))
        check("rightPanel.files.visibleCount counts the tree's rows", (read("rightPanel.files.visibleCount") or "").isdigit()
              and int(read("rightPanel.files.visibleCount")) >= 1, str(read("rightPanel.files.visibleCount")))
        check("rightPanel.sourceControl.diffFiles reads none", read("rightPanel.sourceControl.diffFiles") == "none",
              str(read("rightPanel.sourceControl.diffFiles")))
        # Show Search, in the form a focused terminal leaves to the application.
        subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+alt+shift+f"], env=env, check=True)
        check("a key switches rightPanel.selectedTab to search", wait_until(lambda: read("rightPanel.selectedTab") == "search"),
              str(read("rightPanel.selectedTab")))
    finally:
        stop(app_process)

    # A second launch with a file opened in the editor: the editor's elements describe it.
    editor_root = os.path.join(home, "editor-workspace")
    os.makedirs(editor_root)
    with open(os.path.join(editor_root, "hello.txt"), "wb") as handle:
        handle.write("alpha\nbeta \u00e9".encode())
    app_process = subprocess.Popen([tolva, "--uitest-editor-performance", "--uitest-workspace-root", editor_root,
                                    "--uitest-open-file", os.path.join(editor_root, "hello.txt")],
                                   env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        check("kavrello.editor.activeTab names the opened file", wait_until(lambda: read("kavrello.editor.activeTab") == "hello.txt"),
              str(read("kavrello.editor.activeTab")))
        # 13 bytes: the accented letter takes two.
        expected = {"kavrello.editor.openTabCount": "1", "kavrello.editor.activeDocumentByteCount": "13",
                    "kavrello.editor.activeDocumentLineCount": "2", "kavrello.editor.referencesState": "open=false loading=false",
                    "kavrello.editor.referencesCount": "0", "kavrello.editor.completionIsOpen": "false",
                    "kavrello.editor.definitionCount": "0", "kavrello.editor.themeMode": "system", "kavrello.editor.diff.kind": "none",
                    "kavrello.editor.diff.fileCount": "0", "kavrello.editor.diff.rowCount": "0", "kavrello.editor.diff.isBinary": "false",
                    "kavrello.editor.diff.file": "none"}
        wait_until(lambda: read("kavrello.editor.activeDocumentByteCount") == "13")
        values = elements(application()) if application() is not None else {}
        for name, value in expected.items():
            check(f"{name} reads {value}", values.get(name) == value, str(values.get(name)))
        luminance = values.get("kavrello.editor.backgroundLuminance") or ""
        kind = values.get("kavrello.editor.effectivePaletteKind")
        check("the editor background's luminance and palette kind agree",
              bool(re.match(r"^[01]\.[0-9]{3}$", luminance)) and kind == ("dark" if float(luminance) < 0.5 else "light"), f"{luminance} {kind}")
    finally:
        stop(app_process)
finally:
    server.terminate()
    server.wait()
    shutil.rmtree(home, ignore_errors=True)
    # The accessibility bus goes with the session bus once this process ends.
    shutil.rmtree(os.environ["TOLVA_PROBE_RUNTIME"], ignore_errors=True)

print(f"{len(passes)} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
