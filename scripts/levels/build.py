#!/usr/bin/env python3
"""Builds levels 25 and on with the editor: each level's course is written
here as a list of editor commands (scripts/levels/levelN.edit), which
`wobble --edit` runs on a new scene, saves, and then records the level's
proof with the route bot (`record-proof bot`).

    python3 scripts/levels/build.py 25 26      # those levels
    python3 scripts/levels/build.py            # all of them
"""
import json, os, random, subprocess, sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
WOBBLE = os.environ.get("WOBBLE", os.path.join(ROOT, "build", "wobble"))

# The ambiance each theme wears (the colours of the first level that wears it).
AMBIANCE = {
    "Blue":    {"shadowColor": "#7f86d8", "horizonColor": "#e4f7ff", "skyColor": "#3fa9ff", "fogColor": [0.82, 0.93, 1.0, 0.85]},
    "Green":   None, "Orange": None, "Yellow": None, "Blue2": None, "Yellow2": None,
}
FIRST_LEVEL = {"Blue": 1, "Green": 2, "Orange": 3, "Yellow": 4, "Blue2": 5, "Yellow2": 6}
SUFFIX = {"Blue": "blue", "Green": "green", "Orange": "orange", "Yellow": "yellow", "Blue2": "blue2", "Yellow2": "yellow2"}


def ambiance_of(theme):
    text = open(os.path.join(ROOT, "data", "scenes", "level%d.json" % FIRST_LEVEL[theme])).read()
    for o in json.loads(text)["objects"]:
        for c in o.get("components", []):
            if c.get("type") == "AmbianceManager":
                return {k: v for k, v in c.items() if k != "type"}
    raise SystemExit("no ambiance in level %d" % FIRST_LEVEL[theme])


def j(v):
    return json.dumps(v, separators=(", ", ": "))


class Level:
    def __init__(self, number, theme):
        self.number, self.theme = number, theme
        self.suffix = SUFFIX[theme]
        self.lines = ["# Level %d, built with the editor's commands (scripts/levels/build.py)." % number]
        self.names = set()
        self.pending = []

    def cmd(self, *lines):
        self.lines.extend(lines)

    def add(self, prefab, x, y, name, z=0):
        assert name not in self.names, name
        self.names.add(name)
        # Nothing selected: the piece goes at the end of the scene.
        self.cmd("select", "add %s %g %g %g %s" % (prefab, x, y, z, name))

    def head(self):
        self.add("level_managers", 0, 12, "Managers")
        self.add("overlay", 2, 12, "Overlay")
        self.add("level_ambiance", 4, 12, "Ambiance")
        for k, v in ambiance_of(self.theme).items():
            self.cmd("set AmbianceManager.%s %s" % (k, j(v)))
        self.add("level_theme", 6, 12, "Theme")
        self.cmd('set ThemeManager.theme "%s"' % self.theme)
        self.add("player", 0, 0.55, "PlayerSolver")
        self.add("camera_rig", 8, 12, "Cameras")

    def ground(self, name, x, top, width, depth=12.0, material=None):
        """A block `width` wide centred on x, its top at `top`, `depth` deep."""
        self.add("level_ground", x, top, name)
        self.cmd("scale %g %g 4" % (width, depth))
        self.cmd("select %s/Block" % name, 'set MeshRenderer.material "%s"' % (material or "ground_" + self.suffix))

    def block(self, name, x, top, width, height, material=None, zdepth=4):
        self.add("level_ground", x, top, name)
        self.cmd("scale %g %g %g" % (width, height, zdepth))
        self.cmd("select %s/Block" % name, 'set MeshRenderer.material "%s"' % (material or "block_" + self.suffix))

    def ramp(self, name, x0, y0, x1, y1, thickness=4.0):
        """A ramp from (x0, y0) up or down to (x1, y1): a turned block whose top runs between them."""
        import math
        dx, dy = x1 - x0, y1 - y0
        length = math.hypot(dx, dy)
        angle = math.degrees(math.atan2(dy, dx))
        # The block's top middle sits at the middle of the slope.
        self.add("level_ground", (x0 + x1) / 2, (y0 + y1) / 2, name)
        self.cmd("scale %.3f %g 4" % (length + 0.2, thickness), "rotate %.3f" % angle)
        self.cmd("select %s/Block" % name, 'set MeshRenderer.material "ground_%s"' % self.suffix)
        # Ground under it at its lower end's height, so no hole shows below the slope.
        self.ground(name + "Base", (x0 + x1) / 2, min(y0, y1), abs(dx))

    def walls(self, left, right, floor_left, floor_right):
        self.ground("StartWall", left - 0.25, floor_left + 6.0, 0.5, 6.0)
        self.ground("EndWall", right + 0.25, floor_right + 6.0, 0.5, 6.0)

    def bounds(self, left, right, bottom=-3.0):
        self.add("level_bounds", (left + right) / 2, bottom, "Bounds")
        self.cmd("set LevelBounds.size [%g, 40, 8]" % (right - left + 1.0))

    def gate(self, x, y):
        self.add("element_finish_gate", x, y, "FinishGate")
        self.cmd("set BoxCollider.center [1.6, 1.5, 0]")
        for name, kx, ky in self.pending:
            self.add("element_key", kx, ky, name)
        self.pending = []

    def key(self, name, x, y):
        # A key needs its gate in the scene first.
        if "FinishGate" in self.names:
            self.add("element_key", x, y, name)
        else:
            self.pending.append((name, x, y))

    def spikes(self, prefix, x0, x1, y):
        n = 0
        x = x0
        while x <= x1 + 1e-6:
            n += 1
            self.add("level_damage_volume", x, y, "%s%d" % (prefix, n))
            x += 1.0

    def hammer(self, name, x, y, start_delay, swing_delay=1.6):
        self.add("element_hammer", x, y, name)
        self.cmd("set HammerController.swingAngle 110", "set HammerController.startDelay %g" % start_delay,
                 "set HammerController.swingDelay %g" % swing_delay, "set HammerController.swingDuration 0.6",
                 "set HammerController.returnDuration 1.2", "set HammerController.afterSwingDelay 0.4")
        self.cmd("select %s/Head" % name, "set transform.rotation [0, 0, -55]")
        self.cmd("select %s/Head/Handle" % name, "set transform.position [0, -1.3, 0]",
                 'set MeshFilter.mesh {"shape": "RoundedBox", "size": [0.22, 2.6, 0.22], "radius": 0.06, "segments": 2}')
        self.cmd("select %s/Head/HammerHead" % name, "set transform.position [0, -2.8, 0]")

    def hint(self, name, x, y, text, show=3.0):
        self.add("level_hint", x, y, name)
        self.cmd("set LevelHint.showDistance %g" % show)
        self.cmd("select %s/HintPrompt/HintPanel/Label" % name, "set Text.text %s" % j(text))

    def decor(self, left, right, seed):
        rnd = random.Random(seed)
        x, n = left - 12, 0
        while x < right + 12:
            n += 1
            self.add("decor_hill", round(x, 2), round(rnd.uniform(-0.6, 1.4), 2), "Hill%d" % n, z=round(rnd.uniform(14, 25), 2))
            self.cmd("scale %.2f %.2f 3" % (rnd.uniform(5, 8), rnd.uniform(3.3, 7.3)))
            self.cmd('set MeshRenderer.material "deco_%s"' % self.suffix)
            x += rnd.uniform(5, 7.5)
        x, n = left - 4, 0
        while x < right + 4:
            n += 1
            s = rnd.uniform(0.7, 1.15)
            self.add("decor_tree", round(x, 2), round(1.5 + s, 3), "Tree%d" % n, z=round(rnd.uniform(4.7, 7.9), 2))
            self.cmd("scale %.3f %.3f %.3f" % (s, s, s), 'set MeshRenderer.material "block_%s"' % self.suffix)
            x += rnd.uniform(3.6, 6.0)

    def route(self, clear_time, steps):
        self.add("level_route", 0, 14, "Route")
        self.cmd("set LevelRoute.clearTime %g" % clear_time)
        self.cmd("set LevelRoute.steps %s" % j(steps))

    def finish(self):
        self.cmd("save", "record-proof bot")
        return "\n".join(self.lines) + "\n"


# Route steps, written short.
def walk(x, tol=0.5, stop=False, timeout=60, **kw):
    s = {"action": "walk", "target": [x, kw.pop("y", 0), 0], "tolerance": tol, "timeout": timeout}
    if stop:
        s["stop"] = True
    s.update(kw)
    return s


def wait(obj, x, y, within=(0.4, 0.4), timeout=30, **kw):
    s = {"action": "wait", "object": obj, "target": [x, y, 0], "within": [within[0], within[1], 0], "timeout": timeout}
    s.update(kw)
    return s


def hold(stick, seconds):
    return {"action": "hold", "stick": list(stick), "seconds": seconds}


def ride(obj, x, y, within=(0.3, 0.3), timeout=30, **kw):
    s = {"action": "ride", "object": obj, "target": [x, y, 0], "within": [within[0], within[1], 0], "timeout": timeout}
    s.update(kw)
    return s


LEVELS = {}


def level(fn):
    LEVELS[int(fn.__name__[1:])] = fn
    return fn


def hammer_rest(x, y):
    """Where a hammer's head waits between swings (raised to the right of its mount)."""
    return (round(x + 2.294, 3), round(y - 1.606, 3))


# ---------------------------------------------------------------- the levels


@level
def L25():
    """Counterpoint: two hammers in counter-phase; the jelly passes the first,
    waits between them on the beat, and passes the second."""
    lv = Level(25, "Blue")
    lv.head()
    lv.walls(-5.0, 86.0, 0.0, 1.0)
    lv.bounds(-5.5, 86.5)
    lv.ground("Ground1", 17.5, 0.0, 45.0)                # -5 .. 40
    lv.hammer("Hammer1", 20.0, 3.35, 0.0)
    lv.hammer("Hammer2", 31.0, 3.35, 1.9)                # half a beat (3.8 s) later
    lv.hint("Hint1", 25.5, 0.5, "WAIT BETWEEN THE HAMMERS FOR THE BEAT", show=4.0)
    lv.key("Key", 48.0, 3.2)                             # up high: stretch for it
    lv.ramp("Ramp1", 40.0, 0.0, 45.0, 1.0)
    lv.ground("Ground2", 63.5, 1.0, 41.0)                # 43 .. 84 at 1
    lv.hammer("Hammer3", 54.0, 4.35, 0.4, swing_delay=1.2)
    lv.hammer("Hammer4", 65.0, 4.35, 2.1, swing_delay=1.2)  # half a beat (3.4 s) later
    lv.gate(79.0, 1.0)
    lv.decor(-5, 86, 25)
    h1, h2, h3, h4 = hammer_rest(20, 3.35), hammer_rest(31, 3.35), hammer_rest(54, 4.35), hammer_rest(65, 4.35)
    lv.route(32, [
        walk(15.6, tol=0.35, stop=True),
        wait("Hammer1/Head/HammerHead", *h1),
        # Clear of the first hammer's sweep and of the second's: the beat's wait.
        walk(26.6, tol=0.35, stop=True),
        wait("Hammer2/Head/HammerHead", *h2),
        walk(48.0, tol=0.3, stop=True),
        hold((0, 1), 1.0),
        walk(49.6, tol=0.35, stop=True),
        wait("Hammer3/Head/HammerHead", *h3),
        walk(60.6, tol=0.35, stop=True),
        wait("Hammer4/Head/HammerHead", *h4),
        walk(69.5),
        walk(81.0),
    ])
    return lv


@level
def L27():
    """Look Back, a breather: both keys lie in nooks under the ledges the
    course drops from, seen only once the jelly is past them: it turns back
    for each."""
    lv = Level(27, "Orange")
    lv.head()
    # Each shelf is two metres thick over a nook 1.4 high: a key in a nook
    # is out of reach of a jelly rolling over the shelf.
    lv.walls(-5.0, 112.0, 0.0, -10.2)
    lv.bounds(-5.5, 112.5, bottom=-13.0)
    lv.ground("Ground1", 4.5, 0.0, 19.0)                 # -5 .. 14
    lv.block("Shelf1", 18.0, 0.0, 8.0, 2.0)              # 14 .. 22, over the first nook
    lv.ground("Ground2", 28.0, -3.4, 28.0)               # 14 .. 42 at -3.4
    lv.key("Key1", 16.0, -2.9)
    lv.hint("Hint1", 24.0, -2.9, "A KEY BEHIND YOU! GO BACK FOR IT", show=3.0)
    lv.block("Shelf2", 46.0, -3.4, 8.0, 2.0)             # 42 .. 50, over the second nook
    lv.ground("Ground3", 61.0, -6.8, 38.0)               # 42 .. 80 at -6.8
    lv.key("Key2", 44.0, -6.3)
    lv.block("Shelf3", 84.0, -6.8, 8.0, 2.0)             # 80 .. 88, over the third nook
    lv.ground("Ground4", 96.0, -10.2, 32.0)              # 80 .. 112 at -10.2
    lv.key("Key3", 82.0, -9.7)
    lv.gate(105.0, -10.2)
    lv.decor(-5, 112, 27)
    lv.route(34, [
        walk(24.5, tol=0.4, stop=True),
        walk(15.5, tol=0.4),
        walk(52.5, tol=0.4, stop=True),
        walk(43.5, tol=0.4),
        walk(90.5, tol=0.4, stop=True),
        walk(81.5, tol=0.4),
        walk(107.0),
    ])
    return lv


@level
def L32():
    """Backtrack, a breather: the gate waits in a room under the bridge,
    shut by a door. Over the bridge, down the far side, pull the lever, and
    the door behind the jelly opens: back through it to the gate."""
    lv = Level(32, "Green")
    lv.head()
    lv.walls(-5.0, 108.0, 0.0, 0.0)
    lv.bounds(-5.5, 108.5)
    lv.ground("Ground1", 12.5, 0.0, 35.0)                # -5 .. 30
    lv.ramp("Ramp1", 30.0, 0.0, 39.0, 4.5)
    lv.block("RoomWall", 38.5, 4.0, 1.0, 4.0)            # the room's left wall, under the ramp's top
    lv.block("Bridge", 46.0, 4.5, 14.0, 0.5)             # 39 .. 53, its underside at 4
    lv.ground("RoomFloor", 73.5, 0.0, 69.0)              # 39 .. 108
    lv.add("element_door", 51.0, 0.0, "Door")
    lv.block("DoorWall", 51.0, 4.0, 1.0, 0.3)            # from the door's lintel to the bridge
    lv.add("element_lever", 100.0, 0.0, "Lever")
    lv.hint("Hint1", 97.0, 0.5, "THE LEVER OPENS THE DOOR BEHIND YOU", show=3.0)
    lv.gate(43.0, 0.0)
    lv.decor(-5, 108, 32)
    lv.route(34, [
        walk(100.5, tol=0.5),
        {"action": "release", "seconds": 2.5},
        walk(40.5, tol=0.5),
    ])
    return lv


@level
def L28():
    """Cling: each sticky wall climbs to a ledge whose edge a hammer sweeps;
    the jelly clings to the wall below the sweep while the hammer passes,
    then climbs out behind it."""
    lv = Level(28, "Yellow")
    lv.head()
    lv.walls(-5.0, 104.0, 0.0, 11.1)
    lv.bounds(-5.5, 104.5)
    steps = [walk(24.0)]
    lv.ground("Ground1", 14.5, 0.0, 39.0)                # -5 .. 34
    floors = [(34.0, 4.5, 54.0), (54.0, 9.0, 74.0), (74.0, 13.5, 83.0)]
    delays = [0.0, 1.1, 2.2]
    below = 0.0
    for i, (x, top, end) in enumerate(floors):
        n = i + 1
        lv.add("level_sticky_wall", x, below, "StickyWall%d" % n)
        lv.cmd("scale 1 %g 1" % ((top - below) / 4.0))
        lv.cmd("select StickyWall%d/Wall" % n, 'set MeshRenderer.material "sticky"')
        lv.ground("Ground%d" % (n + 1), (x + end) / 2, top, end - x, depth=12.0 + top)
        hx, hy = x + 1.5, top + 3.35
        lv.hammer("Hammer%d" % n, hx, hy, delays[i], swing_delay=2.0)
        rest = hammer_rest(hx, hy)
        steps += [
            walk(x - 0.3, tol=0.4),
            # Up the wall to below the hammer's sweep, and hold on there.
            walk(x - 0.45, tol=0.5, y=top - 1.3, checkY=True, stick=[0, 1], timeout=15),
            wait("Hammer%d/Head/HammerHead" % n, *rest, stick=[0.2, 0]),
            walk(x - 0.45, tol=0.5, y=top + 0.3, checkY=True, stick=[0, 1], timeout=15),
            walk(x + 5.0, tol=0.8, stick=[0, 0.6], timeout=15),
        ]
        if n == 2:
            lv.key("Key", 66.0, top + 2.6)
            steps += [walk(66.0, tol=0.3, stop=True), hold((0, 1), 1.0)]
        below = top
    lv.hint("Hint1", 31.0, 0.5, "CLING TO THE WALL TILL THE HAMMER HAS PASSED", show=3.5)
    # Down a crack to the gate's floor: squeezed through, the stick held down.
    lv.block("CrackLip", 84.5, 13.5, 3.0, 1.0, material="ground_yellow")      # 83 .. 86
    lv.block("CrackWall", 88.85, 19.5, 4.3, 7.0, material="ground_yellow")    # 86.7 .. 91, over the passage
    lv.ground("Ground5", 93.5, 11.1, 21.0, depth=23.1)                        # 83 .. 104 at 11.1
    lv.gate(97.0, 11.1)
    lv.decor(-5, 104, 28)
    steps += [walk(85.8, tol=0.3), hold((0.4, -0.9), 0.2), hold((0.2, -1), 1.3), walk(99.0)]
    lv.route(32, steps)
    return lv


# ---------------------------------------------------------- levels 33-36


def b_platform(lv, name, x, y, dx, dy, travel, width=4.0):
    """A moving platform whose top is at y, centred on x at the start of its
    trip, travelling (dx, dy) and back, each leg `travel` seconds."""
    lv.add("element_moving_platform", x, y - 0.25, name)
    lv.cmd("set MovablePlatform.travelTime %g" % travel)
    lv.cmd("select %s/Platform" % name, "set BoxCollider.size [%g, 0.5, 2.4]" % width,
           'set MeshFilter.mesh {"shape": "RoundedBox", "size": [%g, 0.5, 2.4], "radius": 0.12, "segments": 3}' % width)
    lv.cmd("select %s/EndPoint" % name, "set transform.position [%g, %g, 0]" % (dx, dy))


def b_vent(lv, name, x, y, start, on=1.2, off=2.3):
    """A gas vent on the ground at (x, y): it puffs from the start for
    `start` + `on` seconds, then pauses `off` and puffs `on`, for ever."""
    lv.add("element_gas_vent", x, y, name)
    lv.cmd("set GasController.startDelay %g" % start, "set GasController.onDelay %g" % on,
           "set GasController.offDelay %g" % off)


def b_pad(lv, name, x, y, tx, ty):
    """A jump pad at (x, y) throwing the jelly to (tx, ty) (its centre), and the mark where it lands."""
    lv.add("element_jump_pad", x, y, name)
    lv.cmd("select %s/JumpTarget" % name, "set transform.position [%g, %g, 0]" % (tx - x, ty - y))
    lv.add("level_jump_target", tx, ty - 0.08, name + "Target")


def b_gas_off(vent, x, y):
    """Wait for the vent's puff to end (its volume parked along z)."""
    return {"action": "wait", "object": "%s/GasVolume" % vent, "target": [x, y + 1.4, 10], "within": [0, 0, 0.5], "timeout": 30}


@level
def L33():
    """Wave: rows of gas vents whose pauses run along the row at the jelly's
    rolling speed; the jelly sets off as the first falls quiet and rolls with
    the wave without stopping. Each row's pauses are shorter than the last."""
    lv = Level(33, "Orange")
    lv.head()
    lv.walls(-5.0, 146.0, 0.0, 2.0)
    lv.bounds(-5.5, 146.5)
    # A rolling jelly covers a vent's 3 m in 0.58 s: each vent falls quiet
    # that much after the one before it.
    step, lag = 3.0, 0.58
    rows = [  # first vent, vents, floor, puff, pause
        (14.0, 6, 0.0, 1.4, 2.0),
        (58.0, 8, 1.0, 1.7, 1.7),
        (103.0, 10, 2.0, 2.0, 1.45),
    ]
    lv.ground("Ground1", 20.0, 0.0, 50.0)                # -5 .. 45
    lv.ramp("Ramp1", 45.0, 0.0, 49.0, 1.0)
    lv.ground("Ground2", 69.0, 1.0, 42.0)                # 48 .. 90
    lv.ramp("Ramp2", 90.0, 1.0, 94.0, 2.0)
    lv.ground("Ground3", 120.5, 2.0, 53.0)               # 94 .. 146
    lv.hint("Hint1", 9.0, 0.5, "ROLL WITH THE WAVE: GO AS THE FIRST VENT STOPS", show=3.5)
    steps = []
    for r, (x0, n, y, on, off) in enumerate(rows):
        for k in range(n):
            b_vent(lv, "Vent%d_%d" % (r + 1, k + 1), x0 + step * k, y, round(lag * k, 3), on=on, off=off)
        first = "Vent%d_1" % (r + 1)
        steps += [walk(x0 - 2.1, tol=0.3, stop=True, y=y), b_gas_off(first, x0, y),
                  walk(x0 + step * (n - 1) + 3.0, tol=0.5, y=y)]
        if r == 0:
            lv.key("Key", 38.0, 3.0)
            steps += [walk(38.0, tol=0.25, stop=True), hold((0, 1), 1.5)]
    lv.gate(134.0, 2.0)
    steps.append(walk(136.0, y=2.0))
    lv.decor(-5, 146, 33)
    lv.route(38, steps)
    return lv


@level
def L34():
    """Crossover, a breather: two platforms over a spike pit travel in
    opposite phase, one from each bank; they meet in the middle, and the
    jelly steps from the first to the second there, twice over."""
    lv = Level(34, "Yellow")
    lv.head()
    lv.walls(-5.0, 92.0, 0.0, 0.0)
    lv.bounds(-5.5, 92.5)
    steps = []
    lv.ground("Ground1", 4.5, 0.0, 19.0)                 # -5 .. 14
    lv.hint("Hint1", 9.0, 0.5, "CHANGE PLATFORMS WHERE THEY MEET", show=3.5)
    pairs = [(14.0, 3.0, "1"), (50.0, 2.6, "2")]
    right_of = {}
    for left, travel, tag in pairs:
        # A from the left bank right, B from the right bank left; at the end
        # of each first leg they meet in the middle. Half a metre stays open
        # between them there and between each platform and its bank, so
        # nothing caught in a seam is pinched as it closes.
        gap, trip = 0.5, 4.75
        ax = left + gap + 2.0
        bx = ax + 2.0 + trip + gap + trip + 2.0
        bank = bx + 2.0 + gap
        lv.spikes("Pit%sSpikes" % tag, left + 0.6, bank - 0.6, -2.0)
        lv.block("Pit%sFloor" % tag, (left + bank) / 2, -2.0, bank - left, 10.0, material="ground_yellow")
        b_platform(lv, "Platform%sA" % tag, ax, 0.0, trip, 0.0, travel)
        b_platform(lv, "Platform%sB" % tag, bx, 0.0, -trip, 0.0, travel)
        right_of[tag] = bank
        steps += [
            walk(left - 1.4, tol=0.3, stop=True),
            wait("Platform%sA/Platform" % tag, ax, -0.25, within=(0.3, 0.3)),
            ride("Platform%sA/Platform" % tag, ax + trip, -0.25, within=(0.3, 0.3)),
            ride("Platform%sB/Platform" % tag, bx, -0.25, within=(0.3, 0.3)),
            walk(bx + 4.0, tol=0.5),
        ]
    lv.ground("Ground2", (right_of["1"] + 50.0) / 2, 0.0, 50.0 - right_of["1"])
    lv.key("Key", 44.0, 3.0)
    steps.insert(5, walk(44.0, tol=0.25, stop=True))
    steps.insert(6, hold((0, 1), 1.5))
    lv.ground("Ground3", (right_of["2"] + 92.0) / 2, 0.0, 92.0 - right_of["2"])
    lv.gate(84.0, 0.0)
    steps.append(walk(86.0))
    lv.decor(-5, 92, 34)
    lv.route(32, steps)
    return lv


def b_hammer_left(x, y):
    """Where a hammer's head waits before a swing: raised to the left of its
    mount (its swing runs left to right, and it rests on the right after it)."""
    return (round(x - 2.294, 3), round(y - 1.606, 3))


def b_guard(lv, name, x, y, delay, beat):
    """A hammer over a landing: it waits raised on the left for `beat` s,
    sweeps right in 0.6 s, stays raised on the right 1.6 s (while the jelly
    rolls out under it) and comes back in 0.6 s."""
    lv.hammer(name, x, y, delay, swing_delay=beat)
    lv.cmd("select %s" % name, "set HammerController.afterSwingDelay 1.6", "set HammerController.returnDuration 0.6")


@level
def L35():
    """Guarded Landing: each jump pad throws the jelly onto a ledge whose
    landing a hammer sweeps. The flight takes a second and a half: the jelly
    jumps just before the hammer swings, follows the head down and lands
    behind it. The gate lies down a crack past the last landing: squeezed
    through with the stick held down, which no stick that jumps the pads is."""
    lv = Level(35, "Blue2")
    lv.head()
    lv.walls(-5.0, 126.0, 0.0, 9.6)
    lv.bounds(-5.5, 126.5)
    lv.ground("Ground1", 6.5, 0.0, 23.0)                 # -5 .. 18
    lv.hint("Hint1", 9.0, 0.5, "JUMP JUST BEFORE THE HAMMER SWINGS: LAND BEHIND IT", show=3.5)
    # pad x, pad floor, landing x, ledge top, ledge from .. to, ledge depth, hammer's delay and beat
    jumps = [
        (13.0, 0.0, 21.0, 4.0, 18.0, 40.0, 16.0, 0.0, 1.6),
        (46.0, 1.0, 54.0, 6.0, 50.0, 70.0, 18.0, 1.0, 1.4),
        (66.0, 6.0, 74.0, 9.0, 72.0, 100.0, 21.0, 2.0, 1.2),
        (94.0, 9.0, 102.0, 12.0, 100.0, 110.0, 24.0, 0.5, 1.4),
    ]
    lv.ground("Floor2", 45.0, 1.0, 10.0, depth=13.0)     # 40 .. 50 at 1
    steps = []
    for i, (px, pfloor, lx, top, a, b, depth, delay, beat) in enumerate(jumps):
        n = i + 1
        lv.ground("Ledge%d" % n, (a + b) / 2, top, b - a, depth=depth)
        b_pad(lv, "JumpPad%d" % n, px, pfloor, lx, top + 0.55)
        hy = top + 3.35
        b_guard(lv, "Hammer%d" % n, lx, hy, delay, beat)
        if lx > px:
            # Jumping right: off a third of a second before the swing, the
            # jelly comes down behind the head, lands as it rises on the right
            # and rolls out under it before it swings back.
            go = [wait("Hammer%d/Head/HammerHead" % n, *b_hammer_left(lx, hy)),
                  {"action": "wait", "seconds": round(beat - 0.35, 2)}]
        else:
            # Jumping back left: off 0.8 s into the head's rest on the right;
            # the jelly follows it back and lands as it rests on the left.
            go = [wait("Hammer%d/Head/HammerHead" % n, *hammer_rest(lx, hy)),
                  {"action": "wait", "seconds": 0.8}]
        steps += [walk(px, tol=0.25, stop=True, y=pfloor)] + go + [
            hold((0, 1), 0.35),
            {"action": "release", "seconds": 1.5},
        ]
        if n == 1:
            steps.append(walk(41.0, tol=0.5))
        if n == 3:
            lv.key("Key", 86.0, 9.0 + 3.0)
            steps += [walk(86.0, tol=0.25, stop=True, y=9.0), hold((0, 1), 1.5)]
    # The gap between the second ledge and the third: spikes below.
    lv.ground("PitFloor", 71.0, 3.0, 2.0, depth=15.0)
    lv.spikes("PitSpikes", 71.0, 71.0, 3.0)
    # Down a crack to the gate's floor, as at the end of Cling.
    lv.block("CrackLip", 111.5, 12.0, 3.0, 1.0, material="ground_blue2")       # 110 .. 113
    lv.block("CrackWall", 115.85, 18.0, 4.3, 7.0, material="ground_blue2")     # 113.7 .. 118, over the passage
    lv.ground("GateFloor", 118.0, 9.6, 16.0, depth=21.6)                       # 110 .. 126 at 9.6
    lv.gate(120.0, 9.6)
    steps += [walk(112.8, tol=0.3, y=12.0), hold((0.4, -0.9), 0.2), hold((0.2, -1), 1.3), walk(122.0, y=9.6)]
    lv.decor(-5, 126, 35)
    lv.route(46, steps)
    return lv


@level
def L36():
    """First Things First: two keys, and the order matters. The first sits on
    a shelf over the start, reached by a pad that throws the jelly back; the
    second lies in a pit that the jelly cannot climb out of but by the pad
    that throws it on to the gate's ledge. A jelly that drops into the pit
    first finds the gate shut, and a pad at the ledge's edge throws it back
    over the pit to the start. A vent in the pit, two fast hammers on the
    ledge and three vents with short pauses before the gate keep the way
    busy."""
    lv = Level(36, "Yellow2")
    lv.head()
    lv.walls(-5.0, 98.0, 0.0, 3.0)
    lv.bounds(-5.5, 98.5, bottom=-7.0)
    lv.ground("Ground1", 10.5, 0.0, 31.0)                # -5 .. 26
    lv.block("Shelf", 6.0, 3.6, 10.0, 0.9)               # 1 .. 11, its underside at 2.7
    b_pad(lv, "JumpPad1", 16.0, 0.0, 6.5, 4.15)          # back up onto the shelf
    lv.hint("Hint1", 12.5, 0.5, "THE SHELF'S KEY FIRST: THE PIT HAS NO WAY BACK", show=4.0)
    lv.ground("PitFloor", 33.0, -4.0, 14.0, depth=8.0)   # 26 .. 40 at -4
    b_vent(lv, "PitVent", 34.5, -4.0, 0.0, on=1.8, off=1.8)
    b_pad(lv, "JumpPad2", 38.0, -4.0, 46.0, 3.55)        # out of the pit
    lv.ground("Ledge", 69.0, 3.0, 58.0, depth=10.0)      # 40 .. 98 at 3
    b_pad(lv, "ReturnPad", 42.0, 3.0, 24.5, 0.55)        # back over the pit to the start
    lv.hint("Hint2", 43.0, 3.5, "A KEY MISSING? THIS PAD THROWS YOU BACK", show=2.0)
    lv.hammer("Hammer1", 54.0, 6.35, 0.8, swing_delay=0.9)
    lv.hammer("Hammer2", 65.0, 6.35, 2.35, swing_delay=0.9)
    b_vent(lv, "Vent1", 76.0, 3.0, 0.0, on=1.8, off=1.6)
    b_vent(lv, "Vent2", 80.0, 3.0, 1.7, on=1.8, off=1.6)
    b_vent(lv, "Vent3", 84.0, 3.0, 0.0, on=1.8, off=1.6)
    lv.key("Key1", 2.5, 4.1)
    lv.key("Key2", 31.5, -3.5)
    lv.gate(89.5, 3.0)
    lv.decor(-5, 98, 36)
    lv.route(48, [
        walk(16.0, tol=0.25, stop=True),
        hold((0, 1), 0.35),
        {"action": "release", "seconds": 1.7},
        walk(2.5, tol=0.4, y=3.6),
        # Off the shelf's end and down to the floor, braking on the way: a
        # jelly steered in the air gathers speed.
        walk(20.0, tol=0.5, stop=True),
        walk(24.0, tol=0.4, stop=True),
        walk(31.9, tol=0.3, stop=True, y=-4.0),
        b_gas_off("PitVent", 34.5, -4.0),
        walk(38.0, tol=0.25, stop=True, y=-4.0),
        hold((0, 1), 0.35),
        {"action": "release", "seconds": 1.7},
        walk(49.6, tol=0.35, stop=True, y=3.0),
        wait("Hammer1/Head/HammerHead", *hammer_rest(54.0, 6.35)),
        walk(60.6, tol=0.3, stop=True, y=3.0),
        wait("Hammer2/Head/HammerHead", *hammer_rest(65.0, 6.35)),
        walk(73.9, tol=0.3, stop=True, y=3.0),
        b_gas_off("Vent1", 76.0, 3.0),
        walk(78.0, tol=0.25, stop=True, y=3.0),
        b_gas_off("Vent2", 80.0, 3.0),
        walk(82.0, tol=0.25, stop=True, y=3.0),
        b_gas_off("Vent3", 84.0, 3.0),
        walk(91.5, y=3.0),
    ])
    return lv


def build(number):
    """Builds a level from nothing in a scratch copy of the data (where the
    scene list does not name it yet, since the game refuses a list that
    names a missing file), then brings its scene file and proof back."""
    import shutil, tempfile
    lv = LEVELS[number]()
    script = lv.finish()
    path = os.path.join(ROOT, "scripts", "levels", "level%d.edit" % number)
    open(path, "w").write(script)
    scene = "scenes/level%d.json" % number
    proof = "scenes/proofs/level%d.fingers" % number
    with tempfile.TemporaryDirectory() as tmp:
        data = os.path.join(tmp, "data")
        shutil.copytree(os.path.join(ROOT, "data"), data)
        for f in (scene, proof):
            if os.path.exists(os.path.join(data, f)):
                os.remove(os.path.join(data, f))
        lst = json.load(open(os.path.join(data, "scenes.json")))
        lst["scenes"] = [e for e in lst["scenes"] if e["file"] != scene]
        json.dump(lst, open(os.path.join(data, "scenes.json"), "w"))
        r = subprocess.run([WOBBLE, "--data", data, "--edit", path, "--scene", scene], capture_output=True, text=True)
        sys.stdout.write(r.stdout)
        sys.stderr.write(r.stderr)
        if os.path.exists(os.path.join(data, scene)):
            shutil.copy(os.path.join(data, scene), os.path.join(ROOT, "data", scene))
        os.makedirs(os.path.join(ROOT, "data", "scenes", "proofs"), exist_ok=True)
        if os.path.exists(os.path.join(ROOT, "data", proof)):
            os.remove(os.path.join(ROOT, "data", proof))
        if os.path.exists(os.path.join(data, proof)):
            shutil.copy(os.path.join(data, proof), os.path.join(ROOT, "data", proof))
    return r.returncode


if __name__ == "__main__":
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    wanted = [int(a) for a in sys.argv[1:]] or sorted(LEVELS)
    failed = [n for n in wanted if build(n) != 0]
    sys.exit(1 if failed else 0)
