#!/usr/bin/env python3
"""The built program as a screen reader reads it, through AT-SPI, on a virtual screen with a
window manager, a session bus and the accessibility bus:

1. A user whose diary holds two earlier pages, but who has no preferences yet, signs in. The
   identification dialog and the missing-file dialog are dialogs named by their captions, and
   their trees hold only what a person sees (no flag, no result word).
2. In the preferences dialog (a dialog, without the hidden "Save file on Floppy" group),
   autosave "Yes" is toggled through AT-SPI: the minutes box is enabled, as a click does; the
   owner is typed and Enter confirms.
3. The main window is a frame named by its caption; on today's page (3 of 3) the only arrow is
   the button "Page Backward", with its key. Pressed through AT-SPI it shows page 2 of 3, and
   "Page Forward" is there too. No holder of a text box takes the focus. The memo and the
   page of that earlier page are read-only and not editable.
4. F10 opens the popup menu: it is in the main window's tree with its items (the separator
   a separator), "Exit" with its key Ctrl+Q; Escape closes it and it leaves the tree.
5. Ctrl+Q asks "Quit for now?" in a dialog; Enter answers Yes and the program ends.

    accessible_tree.py --program build/default/src/wrenfold [--artefacts DIR]

Exit status 0: passed; 77: skipped (no Xvfb, xdotool, D-Bus, AT-SPI or pyatspi); anything else:
failed, with the step that failed, the program's output and screenshots in the artefacts folder.
"""
import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # no cache files in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from keyboard_day import EARLIER, NAME, OWNER, PASSWORD, KeyboardDay, plain_diary  # noqa: E402
from whole_day import MAIN_TITLE, expect_equal  # noqa: E402
from xsession import Failure  # noqa: E402

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
MENU_ITEMS = ["Go to First Entry", "Page Backward", "Page Forward", "Go to Date",
              "Go to Last Entry", "Search", "", "Preferences", "Export Diary...", "Help", "Exit"]


def absent_tools():
    absent = xsession.missing("dbus-daemon", "dbus-send")
    if not os.access(BUS_LAUNCHER, os.X_OK):
        absent.append("at-spi2-core")
    try:
        import gi  # noqa: F401
        import pyatspi  # noqa: F401  (only checks that it is there; it is imported again later)
    except ImportError:
        absent.append("python3-pyatspi")
    return absent


class AccessibilityBus:
    """A session bus of its own and the accessibility bus on it, started before the program so
    that the program finds it."""

    def __init__(self, screen, artefacts):
        self.screen = screen
        self.address = "unix:path=" + os.path.join(artefacts, "session-bus")
        self.env = dict(screen.env())
        self.env.update({"DBUS_SESSION_BUS_ADDRESS": self.address,
                         "HOME": os.path.join(artefacts, "home"),
                         "XDG_RUNTIME_DIR": os.path.join(artefacts, "runtime")})
        os.makedirs(self.env["HOME"], exist_ok=True)
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        self.daemon = xsession._spawn(["dbus-daemon", "--session", "--nofork",
                                       "--address=" + self.address],
                                      os.path.join(artefacts, "dbus.log"), env=self.env)
        screen.wait("the session bus", self._accessibility_bus_up, timeout=20)

    def _accessibility_bus_up(self):
        # Asking for the address starts the accessibility bus (D-Bus activation).
        done = subprocess.run(["dbus-send", "--session", "--dest=org.a11y.Bus", "--print-reply",
                               "/org/a11y/bus", "org.a11y.Bus.GetAddress"], env=self.env,
                              capture_output=True, text=True, timeout=10)
        return done.returncode == 0 and "unix:" in done.stdout

    def close(self):
        xsession._end(self.daemon)


class Reader:
    """The screen reader's side: the program's tree as AT-SPI gives it."""

    def __init__(self, screen, bus, process):
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = bus.address
        os.environ["DISPLAY"] = screen.display
        import pyatspi
        self.at = pyatspi
        self.screen = screen
        self.process = process

    def wait(self, what, condition, timeout=20):
        def guarded():
            try:
                return condition()
            except Exception:  # an object gone while it was read: read again
                return None
        return self.screen.wait(what, guarded, timeout=timeout, interval=0.2, alive=self.process)

    def application(self):
        desktop = self.at.Registry.getDesktop(0)
        for app in children(desktop):
            if app.name == "Wrenfold":
                return app
        return None

    def window(self, name, role):
        """The program's top-level window of that name; it must have that role."""
        def found():
            app = self.application()
            for window in children(app) if app is not None else []:
                if window.name == name:
                    return window
            return None
        window = self.wait(f'the window "{name}" in the accessible tree', found)
        expect_equal(f'the role of "{name}"', window.getRoleName(), role)
        return window

    def all_seen(self, window):
        """Every control in the window's tree is shown; the text boxes' and lists' insides are
        Qt's own and are not looked into."""
        inside = (self.at.ROLE_TEXT, self.at.ROLE_PASSWORD_TEXT, self.at.ROLE_LIST,
                  self.at.ROLE_TABLE, self.at.ROLE_TREE, self.at.ROLE_TREE_TABLE)
        pending = list(children(window))
        while pending:
            node = pending.pop()
            state = node.getState()
            if not (state.contains(self.at.STATE_VISIBLE) and
                    state.contains(self.at.STATE_SHOWING)):
                raise Failure(f'"{window.name}" lists a control nobody sees: '
                              f'{node.getRoleName()} "{node.name}"')
            if node.getRole() not in inside:
                pending += children(node)

    def named(self, root, name, role=None):
        for node in descendants(root):
            if node.name == name and (role is None or node.getRoleName() == role):
                return node
        return None

    def action(self, node, wanted):
        """Runs the action of that name (any case); gives its key binding."""
        actions = node.queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        for i, name in enumerate(names):
            if name.lower() == wanted.lower():
                binding = actions.getKeyBinding(i)
                actions.doAction(i)
                return binding
        raise Failure(f'"{node.name}" has no action "{wanted}", only {names}')

    def key_binding(self, node, wanted):
        actions = node.queryAction()
        for i in range(actions.nActions):
            if actions.getName(i).lower() == wanted.lower():
                return actions.getKeyBinding(i)
        raise Failure(f'"{node.name}" has no action "{wanted}"')


class AccessibleDay(KeyboardDay):
    def __init__(self, screen, program, work, artefacts, bus):
        super().__init__(screen, program, work, artefacts)
        self.bus = bus

    def start(self, log_name):
        # The program reads its tree out on the bus even with no screen reader running.
        env = {"QT_QPA_PLATFORM": "xcb", "LANG": "en_US.UTF-8",
               "XDG_RUNTIME_DIR": self.runtime_dir(),
               "DBUS_SESSION_BUS_ADDRESS": self.bus.address,
               "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}
        self.process = self.screen.start_program([self.program], self.work, log_name, env)


def children(node):
    return [c for c in (node.getChildAtIndex(i) for i in range(node.childCount)) if c is not None]


def descendants(node):
    found, pending = [], children(node)
    while pending:
        each = pending.pop(0)
        found.append(each)
        pending += children(each)
    return found


def same_key(binding, *forms):
    """A key binding as AT-SPI gives it ("Ctrl+PgUp", "<Control>Page_Up"...)."""
    flat = binding.lower().replace("<", "").replace(">", "+").replace("control", "ctrl")
    return any(form in flat for form in forms)


def accessible_day(program, artefacts):
    deadline = xsession.Deadline(240)
    work = os.path.join(artefacts, "work")
    shutil.rmtree(artefacts, ignore_errors=True)
    os.makedirs(work)
    with open(os.path.join(work, NAME.lower() + ".dry"), "wb") as out:
        out.write(plain_diary(EARLIER))

    with xsession.Screen(artefacts, deadline, window_manager=True) as screen:
        bus = AccessibilityBus(screen, artefacts)
        day = AccessibleDay(screen, program, work, artefacts, bus)
        try:
            print(f"on display {screen.display}, in {work}")
            day.start("accessible-day.log")
            reader = Reader(screen, bus, day.process)

            # 1. Identification and the missing-file dialog.
            identification = reader.window("Identification", "dialog")
            reader.all_seen(identification)
            for name, role in (("User Name", "text"), ("OK", "push button"),
                               ("Cancel", "push button")):
                if reader.named(identification, name, role) is None:
                    raise Failure(f'"Identification" has no {role} "{name}"')
            flags = [n.name for n in descendants(identification)
                     if n.getRole() == reader.at.ROLE_RADIO_BUTTON]
            expect_equal("option buttons in the identification dialog's tree", flags, [])
            day.sign_in(NAME, PASSWORD)
            missing = reader.window("File missing", "dialog")
            reader.all_seen(missing)
            day.focus("File missing")
            screen.key("Return")  # "New" is the default

            # 2. The preferences: autosave "Yes" toggled through AT-SPI.
            prefs = reader.window("Enter Your Preferences Here", "dialog")
            reader.all_seen(prefs)
            if reader.named(prefs, "Save file on Floppy") is not None:
                raise Failure("the hidden group \"Save file on Floppy\" is in the tree")
            minutes = reader.named(prefs, "Every", "text")
            yes = reader.named(prefs, "Save at regular intervals?: Yes", "radio button")
            if minutes is None or yes is None:
                raise Failure("the preferences' tree lacks the autosave controls: "
                              f"{[n.name for n in descendants(prefs)]}")
            day.focus("Enter Your Preferences Here")
            reader.action(yes, "toggle")
            reader.wait("\"Yes\" checked and the minutes box enabled, as a click does",
                        lambda: yes.getState().contains(reader.at.STATE_CHECKED)
                        and minutes.getState().contains(reader.at.STATE_ENABLED))
            print("autosave \"Yes\" toggled through AT-SPI: the minutes box is enabled")
            day.shot("preferences")
            screen.type(OWNER)  # the owner box has the focus
            screen.key("Return")  # OK: the option chosen made it the default

            # 3. The main window and its arrows.
            main = day.main_window_minimised()
            day.restore(main)
            day.main_has_focus(main)
            window = reader.window(MAIN_TITLE, "frame")
            reader.all_seen(window)
            if reader.named(window, "3 of 3", "label") is None:
                raise Failure("the counter \"3 of 3\" is not in the main window's tree")
            back = reader.named(window, "Page Backward", "push button")
            if back is None or reader.named(window, "Page Forward") is not None:
                raise Failure("on the last page the tree should hold the button \"Page "
                              "Backward\" alone: "
                              f"{[(n.getRoleName(), n.name) for n in children(window)]}")
            binding = reader.key_binding(back, "press")
            if not same_key(binding, "ctrl+pgup", "ctrl+page_up", "ctrl+prior"):
                raise Failure(f'the key binding of "Page Backward": {binding!r}')
            print(f'"Page Backward": a push button, key binding {binding!r}')
            reader.action(back, "press")
            reader.wait("page 2 of 3 after the arrow was pressed through AT-SPI",
                        lambda: reader.named(window, "2 of 3", "label") is not None
                        and reader.named(window, "Page Forward", "push button") is not None)
            day.shot("pressed")
            # A text box is its editor: the widget that holds it takes no focus.
            holders = [n for n in descendants(window) if n.getRole() == reader.at.ROLE_FILLER
                       and n.getState().contains(reader.at.STATE_FOCUSABLE)]
            expect_equal("focusable fillers in the main window", len(holders), 0)
            # An earlier page's memo and page are read-only, and neither offers an edit.
            for name in ("Memo", "Page"):
                box = reader.named(window, name, "text")
                if box is None:
                    raise Failure(f'the main window has no text "{name}"')
                state = box.getState()
                expect_equal(f'"{name}" of an earlier page: read-only, editable',
                             (state.contains(reader.at.STATE_READ_ONLY),
                              state.contains(reader.at.STATE_EDITABLE)), (True, False))
            print("the earlier page's memo and page: read-only, not editable")

            # 4. The popup menu while it is open.
            day.main_has_focus(main)
            screen.key("F10")

            def open_menu():
                for node in children(window):
                    if node.getRole() == reader.at.ROLE_POPUP_MENU and node.childCount:
                        return node
                return None
            menu = reader.wait("the open popup menu in the main window's tree", open_menu)
            items = children(menu)
            expect_equal("the menu's items", [i.name for i in items], MENU_ITEMS)
            expect_equal("the role of the menu's unnamed item",
                         items[MENU_ITEMS.index("")].getRoleName(), "separator")
            exit_item = items[-1]
            expect_equal("the role of \"Exit\"", exit_item.getRoleName(), "menu item")
            binding = reader.key_binding(exit_item, "press")
            if not same_key(binding, "ctrl+q"):
                raise Failure(f'the key binding of "Exit": {binding!r}')
            print(f"the open menu: {len(items)} items, \"Exit\" with key binding {binding!r}")
            day.shot("menu")
            screen.key("Escape")
            reader.wait("the closed menu gone from the tree", lambda: open_menu() is None)

            # 5. Exit, asked in a dialog.
            day.main_has_focus(main)
            screen.key("ctrl+q")
            question = reader.window(NAME, "dialog")
            if reader.named(question, "Quit for now?") is None:
                raise Failure("the question \"Quit for now?\" is not in its dialog's tree")
            day.focus(NAME)
            day.answer_yes_and_end(deadline)
        except Failure:
            day.shot("failure")
            raise
        finally:
            bus.close()


def main():
    absent = absent_tools()
    if absent:
        print(f"SKIPPED: {', '.join(absent)} not installed (scripts/install-deps.sh installs "
              f"them; python3-pyatspi for the interpreter that runs this)")
        return xsession.SKIP
    return xsession.run_day(__doc__.splitlines()[0], "e2e-accessible-tree", accessible_day,
                            ("accessible-day.log", "dbus.log"),
                            "the windows, the menu and an arrow read and pressed through AT-SPI")


if __name__ == "__main__":
    sys.exit(main())
