#!/usr/bin/env python3
"""Crash consistency of the whole program, under a running X server with a window manager.

Drives the real quelmora as a person would (keys 1-8 create a node whose name is typed at once, F2 renames, Delete
deletes and Enter answers the question, Shift + arrows move, the arrows select, typing into the text pane edits, a
clipboard set with xclip goes in through the menu's batch paste) and kills it with SIGKILL at random moments, some
during start-up. The script keeps its own model of the tree the user sees; after every command it waits until
`quelmora-cli tree` (read-only, beside the running program) shows exactly that tree, which is when the command
counts as finished. After each kill:
  - the files as the kill left them show one of the trees the program can have reached since the last finished
    command (the last finished one, or one of those of the command in flight);
  - the program starts again on the same run directory, the library opens (nothing set aside as ".broken") and
    shows that tree again;
  - the start-up copy (the .bak pair, read with quelmora-cli tree right after the kill) is made on a worker after
    the window shows, and some starts make it slow (QUELMORA_TEST_STARTUP_COPY_DELAY_MS) while the commands begin at
    once: it shows the tree the library had when the killed run started, or, when the kill came before its copy was
    in place, the copy before that one, intact; and once the library holds a change of that run, only the former;
  - every word typed into the text pane that was seen stored is still there;
  - no journal, super-journal, temporary copy or second lock file is left beside the library.
Prints the seed first and the figures (kills, starts, nodes checked, files left over) last. Exit status 0 when
every check held.
"""
import argparse
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

ROOT_NAME = "易语言代码"
DEFAULT_NAMES = ["新父夹", "新代码", "新命令", "新接口", "新类模", "新方法", "新常量", "新类型"]
FOLDER = 0
SUBROUTINE_KIND = 2  # batch-pasted subroutines are 命令 nodes
PENDING = "pending"  # a run killed before its window was up: the library it found is known at the next start
COPY_UNDER_WAY = {"Quelmora.edb.bak.copy", "Quelmora.edt.bak.copy", "Quelmora.edb.bak.copy-journal",
                  "Quelmora.edt.bak.copy-journal"}
MAX_NODES = 22  # the tree keeps empty space below its items for the right click that opens the menu
BACKUP_NAME = re.compile(r"Quelmora-\d{8}-\d{6}(-\d+)?\.ed[bt]")
LIBRARY_FILES = {"Quelmora.edb", "Quelmora.edt", "Quelmora.edb.bak", "Quelmora.edt.bak", "Quelmora.ini",
                 "$ide.Html", "Quelmora.edb.lock"}


class Failure(Exception):
    pass


class Node:
    def __init__(self, name, kind, parent=None):
        self.name, self.kind, self.parent, self.children = name, kind, parent, []


class Model:
    """The tree as the user sees it, and the selected node."""

    def __init__(self):
        self.root = Node(ROOT_NAME, FOLDER)
        self.selected = self.root

    def order(self):
        out, stack = [], [self.root]
        while stack:
            node = stack.pop()
            out.append(node)
            stack.extend(reversed(node.children))
        return out

    def lines(self):
        """(index, parent index, kind, name) of every item: what quelmora-cli tree shows, without record numbers
        and expanded flags."""
        order = self.order()
        index = {id(n): i for i, n in enumerate(order)}
        return tuple((i, index[id(n.parent)] if n.parent else -1, n.kind, n.name) for i, n in enumerate(order))

    def load(self, lines):
        """Rebuilds the model from quelmora-cli tree's lines; the root is selected."""
        nodes = []
        for i, parent, kind, name in lines:
            node = Node(name, kind, nodes[parent] if parent >= 0 else None)
            if node.parent:
                node.parent.children.append(node)
            nodes.append(node)
        self.root = nodes[0] if nodes else Node(ROOT_NAME, FOLDER)
        self.selected = self.root

    def count(self):
        return len(self.order()) - 1

    def insertion_parent(self):
        s = self.selected
        return s if s.kind == FOLDER else s.parent

    def names(self):
        return {n.name for n in self.order()}


def parse_tree(text):
    lines = []
    for line in text.splitlines():
        fields = line.split("\t", 5)
        if len(fields) != 6:
            raise Failure(f"quelmora-cli tree printed a line it should not: {line!r}")
        lines.append((int(fields[0]), int(fields[1]), int(fields[3]), fields[5]))
    return tuple(lines)


def show(lines):
    return "\n".join(f"  {i:3} {p:3} {k} {'  ' * depth(lines, i)}{n}" for i, p, k, n in lines)


def depth(lines, i):
    d = 0
    while lines[i][1] >= 0:
        i = lines[i][1]
        d += 1
    return d


class Run:
    def __init__(self, args):
        self.args = args
        self.rng = random.Random(args.seed)
        self.run = args.run
        self.model = Model()
        self.app = None
        self.killed = threading.Event()
        self.counter = 0
        self.words = {}  # word -> node it was typed into, seen stored
        self.pending = {}  # word -> node, typed but not yet seen stored
        self.figures = {"kills": 0, "starts": 0, "nodes checked": 0, "files left over": 0, "commands": 0,
                        "start-up copies checked": 0, "start-up copies killed midway": 0, "words checked": 0}
        self.window = None
        self.geometry = None
        self.startup_seconds = 3.0
        self.in_flight = []
        self.begun = time.monotonic()
        self.library_at_start = None  # the tree the library held when the running program started (None: none)
        self.copy_before = None  # the tree the start-up copy held before the runs in self.ended
        self.ended = []  # (library_at_start or PENDING, the start-up copy's tree right after the end) of each run

    # --- tools -------------------------------------------------------------------------------------------------
    def cli(self, *argv, directory=None):
        result = subprocess.run([self.args.cli, argv[0], directory or self.run, *argv[1:]], capture_output=True)
        return result.returncode, result.stdout.decode("utf-8", "replace"), result.stderr.decode("utf-8", "replace")

    def disk_tree(self, directory=None):
        status, out, err = self.cli("tree", "--utf8", directory=directory)
        if status != 0:
            raise Failure(f"quelmora-cli tree {directory or self.run} failed ({status}): {err.strip()}")
        return parse_tree(out)

    def xdo(self, *argv):
        if self.killed.is_set():
            return
        subprocess.run(["xdotool", *argv], capture_output=True)

    def name(self, prefix):
        self.counter += 1
        n, letters = self.counter, ""
        while n:
            n, r = divmod(n - 1, 26)
            letters = chr(ord("a") + r) + letters
        return prefix + letters

    # --- the program -------------------------------------------------------------------------------------------
    def start(self):
        page = os.path.join(self.run, "$ide.Html")
        if os.path.exists(page):
            os.unlink(page)  # left by a kill; its return tells that start-up has finished
        self.killed.clear()
        self.had_library = os.path.exists(os.path.join(self.run, "Quelmora.edb"))
        log = open(os.path.join(self.args.logs, "quelmora.log"), "ab")
        env = dict(os.environ)
        # Half the starts hold their start-up copy's snapshot a while, so the first commands come during the copy.
        delay = self.rng.choice([0, self.rng.randrange(200, 2000)])
        env["QUELMORA_TEST_STARTUP_COPY_DELAY_MS"] = str(delay)
        self.trace(f"--- starting, start-up copy delayed {delay} ms")
        self.app = subprocess.Popen([self.args.program, "--dir", self.run], stdout=log, stderr=log, env=env)
        log.close()
        self.figures["starts"] += 1
        self.started_at = time.monotonic()

    def wait_ready(self, timeout=60):
        """True once the window is up and start-up has written the page; False when the program was killed."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.killed.is_set() or self.app.poll() is not None:
                return False
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.app.pid), "--name",
                                  "^Quelmora"], capture_output=True, text=True).stdout.split()
            if out and os.path.exists(os.path.join(self.run, "$ide.Html")):
                self.window = out[0]
                geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.window],
                                          capture_output=True, text=True).stdout
                self.geometry = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
                self.xdo("windowactivate", "--sync", self.window)
                self.startup_seconds = time.monotonic() - self.started_at
                return True
            time.sleep(0.05)
        raise Failure(f"the program did not finish starting within {timeout} s")

    def point(self, dx, dy_from_bottom=None, dy=None):
        x = int(self.geometry["X"]) + dx
        y = int(self.geometry["Y"]) + (dy if dy is not None else int(self.geometry["HEIGHT"]) - dy_from_bottom)
        return str(x), str(y)

    def trace(self, what):
        with open(os.path.join(self.args.logs, "commands.log"), "a", encoding="utf-8") as log:
            log.write(f"{time.monotonic() - self.begun:9.3f} {what}\n")

    def select_root(self):
        """Home in the tree selects the root; the stored selection says when the program has done it. A click
        below the tree's items first gives it the keyboard, which a window just mapped may not have given it."""
        self.model.selected = self.model.root
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline and not self.killed.is_set():
            x, y = self.point(90, dy_from_bottom=45)
            self.xdo("mousemove", "--sync", x, y)
            self.xdo("click", "1")
            self.xdo("key", "Home")
            for _ in range(20):
                if self.stored_selection() == 0:
                    return
                time.sleep(0.05)
        if not self.killed.is_set():
            raise Failure("Home did not select the root")

    def stored_selection(self):
        try:
            with open(os.path.join(self.run, "Quelmora.ini"), "rb") as f:
                text = f.read().decode("gbk", "replace")
        except OSError:
            return None
        section = None
        for line in text.splitlines():
            line = line.strip()
            if line.startswith("["):
                section = line
            elif section == "[树型框]" and line.startswith("现行选中项="):
                return int(line.split("=", 1)[1] or -2)
        return None

    def kill_at(self, delay):
        def kill():
            if self.app and self.app.poll() is None:
                self.killed.set()
                os.kill(self.app.pid, signal.SIGKILL)
        timer = threading.Timer(delay, kill)
        timer.daemon = True
        timer.start()
        return timer

    # --- commands ----------------------------------------------------------------------------------------------
    def await_state(self, wanted, what, timeout=20):
        """Waits until the files show the model's tree; the command has finished then."""
        deadline = time.monotonic() + timeout
        seen = None
        while time.monotonic() < deadline:
            if self.killed.is_set():
                return False
            try:
                seen = self.disk_tree()
            except Failure:
                if self.killed.is_set():
                    return False
                raise
            if seen == wanted:
                self.figures["commands"] += 1
                return True
            time.sleep(0.05)
        if self.killed.is_set():
            return False
        raise Failure(f"after {what} the files do not show the tree the program shows\n"
                      f"shown:\n{show(wanted)}\nstored:\n{show(seen or ())}")

    def step(self):
        """One random command; returns the trees the program passes through, the last one finished."""
        m = self.model
        s = m.selected
        choices = [("create", 30), ("select", 15), ("batch", 8), ("edit", 8), ("rename", 6)]
        if s is not m.root:
            choices += [("delete", 25 if m.count() >= MAX_NODES else 12), ("move", 18)]
        if m.count() >= MAX_NODES:
            choices = [c for c in choices if c[0] not in ("create", "batch")]
        op = self.rng.choices([c for c, _ in choices], [w for _, w in choices])[0]
        return getattr(self, "do_" + op)()

    def do_create(self):
        m = self.model
        kind = self.rng.randrange(8)
        parent = m.insertion_parent()
        node = Node(DEFAULT_NAMES[kind], kind, parent)
        parent.children.append(node)
        if parent is m.root:
            m.selected = node
        created = m.lines()
        node.name = self.name("n")
        self.xdo("key", str(kind + 1))
        self.xdo("type", "--delay", "20", node.name)
        self.xdo("key", "Return")
        return [created, m.lines()], f"creating {node.name} (kind {kind}) under {parent.name}"

    def do_rename(self):
        m = self.model
        if m.selected is m.root:
            return self.do_select()
        old = m.selected.name
        m.selected.name = self.name("r")
        self.xdo("key", "F2")
        self.xdo("type", "--delay", "20", m.selected.name)
        self.xdo("key", "Return")
        return [m.lines()], f"renaming {old} to {m.selected.name}"

    def do_select(self):
        m = self.model
        order = m.order()
        i = order.index(m.selected)
        moves = [d for d, ok in (("Up", i > 0), ("Down", i + 1 < len(order))) if ok]
        if not moves:
            return [m.lines()], "nothing"
        key = self.rng.choice(moves)
        m.selected = order[i - 1 if key == "Up" else i + 1]
        self.xdo("key", key)
        # The program stores the selected index at once: the model must agree on which node it is.
        wanted = order.index(m.selected)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and not self.killed.is_set():
            if self.stored_selection() == wanted:
                break
            time.sleep(0.05)
        else:
            if not self.killed.is_set():
                raise Failure(f"{key} selected item {self.stored_selection()}, not {wanted} ({m.selected.name})")
        # A selection change stores nothing of the tree; what the pane held goes into the node left.
        self.settle_words()
        return [m.lines()], f"selecting {m.selected.name}"

    def do_delete(self):
        m = self.model
        s = m.selected
        siblings = s.parent.children
        row = siblings.index(s)
        siblings.remove(s)
        m.selected = siblings[row] if row < len(siblings) else siblings[row - 1] if row > 0 else s.parent
        gone = {id(n) for n in Model.subtree(s)}
        for table in (self.words, self.pending):
            for word in [w for w, n in table.items() if id(n) in gone]:
                del table[word]
        self.xdo("key", "Delete")
        if s.children:
            self.answer_question()
        return [m.lines()], f"deleting {s.name}" + (" and its subtree" if s.children else "")

    def answer_question(self):
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and not self.killed.is_set():
            box = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^信息"], capture_output=True,
                                 text=True).stdout.split()
            if box:
                self.xdo("windowactivate", "--sync", box[0])
                self.xdo("key", "Return")
                return
            time.sleep(0.05)
        if not self.killed.is_set():
            raise Failure("the question before deleting a subtree did not come")

    def do_move(self):
        m = self.model
        s = m.selected
        siblings = s.parent.children
        row = siblings.index(s)
        moves = []
        if s.parent is not m.root:
            moves.append("Left")
        if row > 0 and siblings[row - 1].kind == FOLDER:
            moves.append("Right")
        if row > 0:
            moves.append("Up")
        if row + 1 < len(siblings):
            moves.append("Down")
        if not moves:
            return self.do_select()
        key = self.rng.choice(moves)
        if key == "Left":
            parent = s.parent
            siblings.remove(s)
            grand = parent.parent.children
            grand.insert(grand.index(parent) + 1, s)
            s.parent = parent.parent
        elif key == "Right":
            folder = siblings[row - 1]
            siblings.remove(s)
            folder.children.append(s)
            s.parent = folder
        else:
            siblings.remove(s)
            siblings.insert(row - 1 if key == "Up" else row + 1, s)
        self.xdo("key", "shift+" + key)
        return [m.lines()], f"moving {s.name} {key.lower()}"

    def do_batch(self):
        m = self.model
        parent = m.insertion_parent()
        names = [self.name("b") for _ in range(self.rng.randint(1, 3))]
        text = ".版本 2\r\n.程序集 集\r\n" + "".join(f".子程序 {n}, 整数型\r\n返回 (0)\r\n" for n in names)
        # xclip stays behind to serve the clipboard: it must not hold this script's output open.
        subprocess.run(["xclip", "-selection", "clipboard"], input=text.encode("utf-8"), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        for n in names:
            parent.children.append(Node(n, SUBROUTINE_KIND, parent))
        # A right click below the items opens the menu without moving the selection; "F" opens 批量粘贴, whose
        # first item is 子程序.
        before = self.visible_windows()
        x, y = self.point(90, dy_from_bottom=45)
        self.xdo("mousemove", "--sync", x, y)
        self.xdo("click", "3")
        if self.wait_windows(lambda w: w != before):
            self.xdo("key", "f")
            time.sleep(0.3)
            self.xdo("key", "Return")
        return [m.lines()], f"batch-pasting {', '.join(names)} under {parent.name}"

    def visible_windows(self):
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.app.pid)], capture_output=True,
                              text=True).stdout.split()

    def wait_windows(self, condition, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and not self.killed.is_set():
            if condition(self.visible_windows()):
                return True
            time.sleep(0.05)
        if not self.killed.is_set():
            raise Failure("the menu did not open")
        return False

    def do_edit(self):
        m = self.model
        if m.selected is m.root:
            return self.do_select()
        word = self.name("w")
        x, y = self.point(500, dy=250)
        self.xdo("mousemove", "--sync", x, y)
        self.xdo("click", "1")
        self.xdo("key", "ctrl+End")
        self.xdo("type", "--delay", "20", " " + word)
        # Back to the tree by a click below its items, which leaves the selection where it is.
        x, y = self.point(90, dy_from_bottom=45)
        self.xdo("mousemove", "--sync", x, y)
        self.xdo("click", "1")
        self.pending[word] = m.selected
        return [m.lines()], f"typing {word} into {m.selected.name}"

    def settle_words(self):
        for word in list(self.pending):
            status, out, _ = self.cli("find", "--code", "--plain", "--utf8", word)
            if status == 0 and out.strip():
                self.words[word] = self.pending.pop(word)

    # --- checks ------------------------------------------------------------------------------------------------
    def copy_tree(self):
        """The tree the start-up copy shows, read from plain copies of its files; None when there is none."""
        bak = os.path.join(self.run, "Quelmora.edb.bak")
        if not os.path.exists(bak):
            return None
        with tempfile.TemporaryDirectory() as copy:
            shutil.copyfile(bak, os.path.join(copy, "Quelmora.edb"))
            shutil.copyfile(os.path.join(self.run, "Quelmora.edt.bak"), os.path.join(copy, "Quelmora.edt"))
            return self.disk_tree(copy)

    def check_copies(self, library_now):
        """The runs that ended since the last check (self.ended: the library as each found it, None when it had none,
        PENDING when the run was killed before its window was up, and the start-up copy read right after its end):
        each run's copy holds the library as that run found it, or the copy before (the run's own copy was not yet
        in place), but never the latter once the run had stored a change. library_now is the library those runs left.
        """
        for at_start, copy in self.ended:
            if at_start is PENDING:
                at_start = library_now  # killed during start-up: the library was as it is now
            if copy != at_start or at_start is None:
                if copy != self.copy_before:
                    raise Failure("the start-up copy shows neither the library as the run found it nor the copy "
                                  "before:\n" + show(copy or ()) + "\nthe library at that start:\n" +
                                  show(at_start or ()) + "\nthe copy before:\n" + show(self.copy_before or ()))
                if at_start is not None and library_now != at_start:
                    raise Failure("a run stored a change before its start-up copy was in place; the copy shows:\n" +
                                  show(copy or ()) + "\nthe library at that start:\n" + show(at_start) +
                                  "\nthe library it left:\n" + show(library_now))
                if at_start is not None:
                    self.figures["start-up copies killed midway"] += 1
            self.figures["start-up copies checked"] += 1
            self.copy_before = copy
        self.ended = []

    def check_restart(self, candidates):
        """The program is up again after a kill: the library opened (nothing set aside) with a tree the program
        can have reached before the kill, the start-up copy shows the same, no stray files lie beside the library,
        and every word seen stored is there. The model goes on from that tree."""
        files = sorted(os.listdir(self.run))
        broken = [f for f in files if ".broken" in f]
        if broken:
            raise Failure(f"the library was set aside at the restart: {broken}")
        # The start-up copy being made on its worker right now is under temporary names, the same at every start (a
        # start removes what a killed one left there before it copies); a normal shutdown leaves none (checked last).
        stray = [f for f in files if f not in LIBRARY_FILES | COPY_UNDER_WAY and f != "backup"]
        # The dated backups: complete pairs only, no more than the retention keeps within a day.
        backups = os.path.join(self.run, "backup")
        if os.path.isdir(backups):
            kept = sorted(os.listdir(backups))
            stray += ["backup/" + f for f in kept if not BACKUP_NAME.fullmatch(f)]
            mains = {f[:-4] for f in kept if f.endswith(".edb")}
            companions = {f[:-4] for f in kept if f.endswith(".edt")}
            stray += [f"backup/{b}.edt" for b in companions - mains]
            if len(mains) > 11:
                raise Failure(f"{len(mains)} dated backups kept within one day")
        self.figures["files left over"] += len(stray)
        if stray:
            raise Failure(f"files left over after a restart: {stray}")
        tree = self.disk_tree()
        if tree not in candidates:
            raise Failure("after the kill the program shows a tree it never showed before it\nnow:\n" + show(tree) +
                          "\nlast finished before the kill:\n" + show(candidates[0]) +
                          "\nunder way at the kill: " + ("; ".join(self.in_flight) or "nothing"))
        self.figures["nodes checked"] += len(tree) - 1
        # The copies as the kills left them were read before this start; the library the killed runs ended with is
        # this tree, which neither a start-up copy nor a start killed before its window was up changes.
        self.check_copies(tree)
        self.library_at_start = tree if self.had_library else None
        if not self.had_library:
            self.model.load(tree)
            return
        self.model.load(tree)
        by_name = {n.name: n for n in self.model.order()}
        self.words = {w: by_name[n.name] for w, n in self.words.items() if n.name in by_name}
        self.pending = {}
        for word, node in self.words.items():
            status, out, _ = self.cli("find", "--code", "--plain", "--utf8", word)
            if status != 0 or node.name not in out:
                raise Failure(f"the word {word} typed into {node.name} and seen stored is gone")
            self.figures["words checked"] += 1

    def slice(self, candidates):
        """One start: the checks of the kill before it once the program is up, then commands until the next kill.
        Returns the trees the files may hold after this kill."""
        self.start()
        timer = None
        during_startup = self.rng.random() < 0.15
        if during_startup:
            timer = self.kill_at(self.rng.uniform(0.0, self.startup_seconds))
        ready = self.wait_ready()
        if ready:
            self.check_restart(candidates)
            self.trace("--- started")
            self.select_root()  # the model's start
            if not during_startup:
                timer = self.kill_at(self.rng.uniform(0.0, self.args.slice))
            candidates = [self.model.lines()]
            self.in_flight = []
            while not self.killed.is_set():
                states, what = self.step()
                self.trace(what)
                candidates.extend(states)
                self.in_flight.append(what)
                if self.await_state(states[-1], what):
                    candidates = [states[-1]]
                    self.in_flight = []
                    self.settle_words()
        elif not self.killed.is_set():
            raise Failure("the program ended by itself during start-up")
        self.app.wait()
        timer.cancel()
        self.ended.append((self.library_at_start if ready else PENDING, self.copy_tree()))
        self.trace("--- killed")
        self.figures["kills"] += 1
        return candidates

    def main(self):
        os.makedirs(self.run, exist_ok=True)
        start = time.monotonic()
        candidates = [Model().lines()]
        for _ in range(self.args.kills):
            candidates = self.slice(candidates)
        # A last start checks the last kill and ends normally, which keeps the same tree.
        self.start()
        if not self.wait_ready():
            raise Failure("the program ended by itself at the last start")
        self.check_restart(candidates)
        subprocess.run(["wmctrl", "-c", "Quelmora"], capture_output=True)
        try:
            self.app.wait(timeout=60)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not close")
        if self.disk_tree() != self.model.lines():
            raise Failure("after a normal shutdown the tree changed:\n" + show(self.disk_tree()))
        # Closed at once: its start-up copy was made, or given up with the copy before intact, and nothing of it is
        # left under its temporary names.
        self.ended.append((self.library_at_start, self.copy_tree()))
        self.check_copies(self.disk_tree())
        stray = [f for f in os.listdir(self.run) if f not in LIBRARY_FILES and f != "backup"]
        if stray:
            raise Failure(f"files left over after a normal shutdown: {stray}")
        self.figures["nodes checked"] += self.model.count()
        self.figures["seconds"] = round(time.monotonic() - start)


def subtree(node):
    out, stack = [], [node]
    while stack:
        n = stack.pop()
        out.append(n)
        stack.extend(n.children)
    return out


Model.subtree = staticmethod(subtree)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--run", required=True, help="the run directory (made when missing)")
    parser.add_argument("--logs", required=True, help="where the program's output goes")
    parser.add_argument("--kills", type=int, default=50)
    parser.add_argument("--slice", type=float, default=3.0, help="longest run, in seconds, before a kill")
    parser.add_argument("--seed", type=int, default=None)
    args = parser.parse_args()
    if args.seed is None:
        args.seed = random.SystemRandom().randrange(1 << 31)
    print(f"crash-consistency: seed {args.seed} (--seed {args.seed} repeats the choices)", flush=True)
    run = Run(args)
    status = 0
    try:
        run.main()
    except Failure as failure:
        print(f"crash-consistency: FAILED after {run.figures['kills']} kills: {failure}", flush=True)
        status = 1
    finally:
        if run.app and run.app.poll() is None:
            os.kill(run.app.pid, signal.SIGKILL)
            run.app.wait()
    print("crash-consistency: " + ", ".join(f"{k} {v}" for k, v in run.figures.items()))
    return status


if __name__ == "__main__":
    sys.exit(main())
