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
    # The walls are short climbs, so the hammer over a wall and its mount
    # show below the counters while the jelly is still at the wall's foot
    # (the game camera is every level's own).
    rise = 3.0
    tops = [rise, 2 * rise, 3 * rise]
    lv.walls(-5.0, 104.0, 0.0, tops[2] - 2.4)
    lv.bounds(-5.5, 104.5)
    steps = [walk(24.0)]
    lv.ground("Ground1", 14.5, 0.0, 39.0)                # -5 .. 34
    floors = [(34.0, tops[0], 54.0), (54.0, tops[1], 74.0), (74.0, tops[2], 83.0)]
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
    lip, floor = tops[2], tops[2] - 2.4
    lv.block("CrackLip", 84.5, lip, 3.0, 1.0, material="ground_yellow")              # 83 .. 86
    lv.block("CrackWall", 88.85, lip + 6.0, 4.3, 7.0, material="ground_yellow")      # 86.7 .. 91, over the passage
    lv.ground("Ground5", 93.5, floor, 21.0, depth=12.0 + floor)                       # 83 .. 104
    lv.gate(97.0, floor)
    lv.decor(-5, 104, 28)
    steps += [walk(85.8, tol=0.3), hold((0.4, -0.9), 0.2), hold((0.2, -1), 1.3), walk(99.0)]
    lv.route(32, steps)
    return lv


# ------------------------------------------- levels 26, 29, 30, 31 (levels-new)


def moving_platform(lv, name, x, y, dx, dy, travel, width=4.0):
    """A platform whose top is at y, going from x to x + dx, y + dy and back in `travel` seconds."""
    lv.add("element_moving_platform", x, y - 0.25, name)
    lv.cmd("set MovablePlatform.travelTime %g" % travel)
    lv.cmd("select %s/Platform" % name, "set BoxCollider.size [%g, 0.5, 2.4]" % width,
           'set MeshFilter.mesh {"shape": "RoundedBox", "size": [%g, 0.5, 2.4], "radius": 0.12, "segments": 3}' % width,
           'set MeshRenderer.material "block_%s"' % lv.suffix)
    lv.cmd("select %s/EndPoint" % name, "set transform.position [%g, %g, 0]" % (dx, dy))


def fan(lv, name, x, y, top, width=1.8):
    """A fan standing at (x, y) whose column of wind reaches up to `top`."""
    h = top - y - 0.2
    lv.add("element_fan", x, y, name)
    lv.cmd("set BoxCollider.center [0, %g, 0]" % (0.2 + h / 2), "set BoxCollider.size [%g, %g, 2]" % (width, h))


@level
def L26():
    """Ferry: each rise is a wall over a pit of spikes, and the fan whose wind
    climbs it stands in the pit, out of reach from the ground; a platform
    carries the jelly across the pit into the column, where the jelly lets go
    and floats up off the platform to the ledge."""
    lv = Level(26, "Green")
    lv.head()
    lv.walls(-5.0, 106.0, 0.0, 15.0)
    lv.bounds(-5.5, 106.5, bottom=-6.0)
    steps = []
    # Each crossing: (the ground's right edge, its top, the pit's right edge, the fan's x,
    # the ledge's top, the platform's travel time).
    crossings = [(14.0, 0.0, 24.2, 23.0, 5.0, 3.2), (42.0, 5.0, 52.2, 51.0, 10.0, 2.6),
                 (70.0, 10.0, 82.2, 81.0, 15.0, 2.2)]
    lv.ground("Ground1", 4.5, 0.0, 19.0)                                   # -5 .. 14
    for i, (edge, top, pit_end, fx, ledge, travel) in enumerate(crossings):
        n = i + 1
        floor = top - 3.0
        lv.ground("PitFloor%d" % n, (edge + pit_end) / 2, floor, pit_end - edge, depth=12.0 + floor + 6.0)
        lv.spikes("PitSpikesL%d" % n, edge + 0.5, fx - 1.5, floor)
        lv.spikes("PitSpikesR%d" % n, fx + 1.5, pit_end - 0.5, floor)
        fan(lv, "Fan%d" % n, fx, floor, ledge + 2.6)
        lv.block("Roof%d" % n, fx, ledge + 4.4, 5.0, 1.0)
        # The platform runs from the ground's edge to under the fan's column,
        # whose wind blows up the ledge's wall: a jelly that leaves the column
        # too low bumps the wall and is blown up again.
        px = edge + 2.2
        moving_platform(lv, "Platform%d" % n, px, top, fx - 1.1 - px, 0.0, travel)
        next_end = crossings[i + 1][0] if i + 1 < len(crossings) else 106.0
        lv.ground("Ground%d" % (n + 1), (pit_end + next_end) / 2, ledge, next_end - pit_end, depth=12.0 + ledge + 6.0)
        steps += [
            walk(edge - 0.6, tol=0.35, stop=True),
            wait("Platform%d/Platform" % n, px, top - 0.25),
            ride("Platform%d/Platform" % n, fx - 1.1, top - 0.25),
            # Into the wind, and up it till over the ledge.
            walk(fx, tol=0.6, y=ledge + 1.5, checkY=True, timeout=10),
            walk(pit_end + 2.5, tol=0.5),
        ]
        if n == 2:
            lv.key("Key", fx, ledge + 0.8)
    lv.hint("Hint1", 11.0, 0.5, "RIDE INTO THE WIND, THEN LET GO", show=3.5)
    lv.gate(98.0, 15.0)
    lv.decor(-5, 106, 26)
    steps += [walk(100.0)]
    lv.route(32, steps)
    return lv


def press(lv, name, x, floor, gap_high, gap_low, travel, width=5.0):
    """A platform hung in a housing over the floor at `floor`: it comes down
    from `gap_high` over the floor to `gap_low` and goes back up, again and again."""
    moving_platform(lv, name, x, floor + gap_high + 0.5, 0.0, gap_low - gap_high, travel, width=width)
    # A metal plate under its housing, so the part that moves shows.
    lv.cmd("select %s/Platform" % name, 'set MeshRenderer.material "metal"')
    lv.block(name + "Housing", x, floor + 8.0, width + 0.4, 8.0 - (gap_high + 0.62))


def ferry(lv, name, left, right, top, travel, width=4.0):
    """A pit of spikes from left to right, three deep under the ground's top,
    crossed on a platform that runs along it."""
    floor = top - 3.0
    lv.ground(name + "Floor", (left + right) / 2, floor, right - left, depth=12.0 + floor + 6.0)
    lv.spikes(name + "Spikes", left + 0.5, right - 0.5, floor)
    x0 = left + 0.8 + width / 2
    x1 = right - 0.8 - width / 2
    moving_platform(lv, name, x0, top, x1 - x0, 0.0, travel, width=width)
    return [walk(left - 0.6, tol=0.35, stop=True), wait(name + "/Platform", x0, top - 0.25),
            ride(name + "/Platform", x1, top - 0.25), walk(right + 1.5, tol=0.5)]


@level
def L29():
    """Low Bridge: up a jump pad onto the deck, where presses hang over the
    floor, never high enough for the jelly to roll under them as it is; it
    flattens (stick down) to pass under each, and flattens more as the press
    comes down on it. The key hangs high, for a jelly that stands tall again."""
    lv = Level(29, "Blue2")
    lv.head()
    deck = 3.0
    lv.walls(-5.0, 96.0, 0.0, deck)
    lv.bounds(-5.5, 96.5, bottom=-3.0)
    # Gaps over the floor: at 0.65 a round jelly cannot roll in, a flattened one can.
    high, low = 0.65, 0.45
    flat = [0.0, -1.0]
    lv.ground("Ground1", 3.5, 0.0, 17.0)                 # -5 .. 12
    lv.add("element_jump_pad", 8.0, 0.0, "JumpPad")
    lv.cmd("select JumpPad/JumpTarget", "set transform.position [7, %g, 0]" % (deck + 0.55))
    lv.add("level_jump_target", 15.0, deck + 0.47, "JumpPadTarget")
    lv.hint("Hint1", 5.5, 0.5, "PUSH UP ON THE PAD TO JUMP", show=2.5)
    lv.ground("Ground2", 25.5, deck, 27.0, depth=12.0 + deck)          # 12 .. 39
    lv.hint("Hint2", 18.0, deck + 0.5, "HOLD DOWN TO FLATTEN UNDER THE PRESS", show=3.0)
    press(lv, "Press1", 25.0, deck, high, low, 2.2)
    steps = [walk(8.0, tol=0.25, stop=True), {"action": "wait", "seconds": 0.3}, hold((0, 1), 0.35),
             {"action": "release", "seconds": 1.7},
             walk(21.4, tol=0.35, stop=True), wait("Press1/Platform", 25.0, deck + high + 0.25, within=(0.4, 0.08)),
             walk(29.5, tol=0.5, stick=flat)]
    lv.key("Key", 33.5, deck + 2.4)
    steps += [walk(33.5, tol=0.3, stop=True), hold((0, 1), 1.0)]
    steps += ferry(lv, "Ferry1", 39.0, 49.0, deck, 2.6)
    lv.ground("Ground3", 64.0, deck, 30.0, depth=12.0 + deck)          # 49 .. 79
    press(lv, "Press2", 56.5, deck, high, low - 0.05, 1.8)
    press(lv, "Press3", 66.5, deck, high, low - 0.05, 1.6, width=6.0)
    steps += [walk(52.4, tol=0.35, stop=True), wait("Press2/Platform", 56.5, deck + high + 0.25, within=(0.4, 0.08)),
              walk(60.5, tol=0.5, stick=flat), walk(61.6, tol=0.35, stop=True),
              wait("Press3/Platform", 66.5, deck + high + 0.25, within=(0.4, 0.08)), walk(71.0, tol=0.5, stick=flat)]
    lv.ground("Ground4", 87.5, deck, 17.0, depth=12.0 + deck)          # 79 .. 96
    lv.gate(88.0, deck)
    lv.decor(-5, 96, 29)
    steps += [walk(90.0)]
    lv.route(42, steps)
    return lv

def rotator(lv, name, x, y, speed):
    """A turning bar five long about (x, y), with an empty `Tip` at its right
    end that the route watches for the moment to go."""
    lv.add("element_rotator", x, y, name)
    lv.cmd("set Rotator.anglesPerSec [0, 0, %g]" % speed)
    lv.add("level_jump_target", x + 2.5, y, name + "Tip")
    # A jump target's marker hidden: only its place is wanted.
    lv.cmd("select %sTip/Marker" % name, "set active false", "select %sTip" % name, "reparent %s" % name,
           "move %g %g 0" % (x + 2.5, y), "rename Tip")


def jump_pad(lv, name, x, y, tx, ty):
    """A jump pad at (x, y) that throws the jelly to (tx, ty), the spot where its middle lands."""
    lv.add("element_jump_pad", x, y, name)
    lv.cmd("select %s/JumpTarget" % name, "set transform.position [%g, %g, 0]" % (tx - x, ty - y))


def jump(x):
    return [walk(x, tol=0.25, stop=True), {"action": "wait", "seconds": 0.3}]


@level
def L30():
    """Carousel: each jump pad throws the jelly over a pit of spikes onto the
    middle of a turning bar; jumped at the right moment, the jelly lands on
    it as its far arm starts down, and rolls down that arm onto the ledge.
    Too soon or too late, and the bar tips it into the pit."""
    import math
    lv = Level(30, "Yellow2")
    lv.head()
    lv.walls(-5.0, 122.0, 0.0, 2.0)
    lv.bounds(-5.5, 122.5, bottom=-6.0)
    steps = []
    # (the pad's ground's right edge, its top, the hub's x, its height over the ground, its speed)
    turns = [(12.0, 0.0, 19.0, 1.0, -40), (36.0, 0.0, 43.0, 1.2, -45), (60.0, 0.5, 67.0, 1.2, -50),
             (84.0, 1.0, 91.0, 1.2, -55)]
    left = -5.0
    flight = 1.55   # the jump's 1.5 s, and the few frames the stick takes to tell the pad
    for i, (edge, top, hx, hh, speed) in enumerate(turns):
        n = i + 1
        lv.ground("Ground%d" % n, (left + edge) / 2, top, edge - left)
        pit_end = hx + 3.2
        far = turns[i + 1][1] if i + 1 < len(turns) else 2.0
        floor = min(top, far) - 3.0
        lv.ground("PitFloor%d" % n, (edge + pit_end) / 2, floor, pit_end - edge, depth=12.0 + floor + 6.0)
        lv.spikes("PitSpikes%d_" % n, edge + 0.5, pit_end - 0.5, floor)
        hy = top + hh
        rotator(lv, "Rotator%d" % n, hx, hy, speed)
        px = edge - 3.0
        jump_pad(lv, "JumpPad%d" % n, px, top, hx, hy + 0.8)
        if n == 2:
            lv.key("Key", hx, hy + 1.7)
        # Jumped when the bar will turn to ten degrees past flat as the
        # jelly lands: its far arm then on the way down.
        a = math.radians(170.0 + abs(speed) * flight)
        tip = (round(hx + 2.5 * math.cos(a), 3), round(hy + 2.5 * math.sin(a), 3))
        steps += jump(px) + [wait("Rotator%d/Tip" % n, tip[0], tip[1], within=(0.3, 0.3)),
                             hold((0, 1), 0.35), {"action": "release", "seconds": 1.3}, walk(pit_end + 2.0, tol=0.5)]
        left = pit_end
    lv.hint("Hint1", 6.0, 0.5, "JUMP SO YOU LAND AS THE BAR COMES FLAT", show=3.0)
    lv.ground("Ground%d" % (len(turns) + 1), (left + 122.0) / 2, 2.0, 122.0 - left)
    lv.gate(112.0, 2.0)
    lv.decor(-5, 122, 30)
    steps += [walk(114.0)]
    lv.route(40, steps)
    return lv

def tube(lv, name, x, floor, top):
    """A tube whose inside runs from x to x + 1.1, from the floor at `floor`
    up to a lid 1.4 over `top`; the jelly goes in under its left wall and
    out to the right over its right wall, whose top is at `top`, under the lid."""
    lid = top + 1.4
    for side, cx, wall_top, bottom in (("Left", x - 0.2, lid, floor + 1.25), ("Right", x + 1.3, top, floor),
                                       ("Lid", x + 0.55, lid + 0.5, lid)):
        part = name + side
        lv.add("level_ground", cx, wall_top, part)
        lv.cmd("scale %g %g 4" % (1.9 if side == "Lid" else 0.4, wall_top - bottom))
        lv.cmd("select %s/Block" % part, 'set layer "Tube"', 'set MeshRenderer.material "tube"')


SPIKE_DEPTH = -1.3


def rising_spikes(lv, name, x, y, start_delay, up=1.0, down=2.0):
    """Rising spikes at (x, y); down, they sink deep enough that a jelly
    squashed flat as it rolls over them does not touch their bed."""
    lv.add("element_spikes", x, y, name)
    lv.cmd("set SpikeMover.startDelay %g" % start_delay, "set SpikeMover.spikeUpDelay %g" % up,
           "set SpikeMover.spikeDownDelay %g" % down, "set SpikeMover.spikeMovementDuration 0.35",
           "set SpikeMover.spikeDepth %g" % SPIKE_DEPTH)
    lv.add("element_spike_warning", x, y, name + "Warning")
    lv.cmd("reparent %s" % name, "rename Warning")


@level
def L31():
    """Chimney: each tube opens at its top onto a ledge where rising spikes
    stand across its mouth; the jelly climbs up under the tube's lid, holds
    there while the spikes are up, and climbs out as they go down. Each
    ledge runs down a ramp to the next tube's foot; a platform over a pit
    takes the jelly to the gate."""
    lv = Level(31, "Blue")
    lv.head()
    # (the tube's inside left edge, its floor, its top, the spikes' start delay)
    tubes = [(14.0, 0.0, 5.0, 0.0), (34.0, 1.5, 7.5, 0.8), (54.0, 2.5, 9.5, 1.6), (74.0, 3.5, 11.0, 0.4)]
    end = 110.0
    lv.walls(-5.0, end, 0.0, 11.0)
    lv.bounds(-5.5, end + 0.5)
    steps = []
    left = -5.0
    for i, (x, floor, top, delay) in enumerate(tubes):
        n = i + 1
        if n == 1:
            lv.ground("Ground1", (left + x + 1.5) / 2, floor, x + 1.5 - left)
        else:
            # From the last ledge down a ramp to this tube's foot.
            prev_top = tubes[i - 1][2]
            lv.ground("Ledge%d" % (n - 1), (left + left + 8.0) / 2, prev_top, 8.0, depth=12.0 + prev_top)
            lv.ramp("Ramp%d" % (n - 1), left + 8.0, prev_top, left + 14.0, floor)
            lv.ground("Ground%d" % n, (left + 14.0 + x + 1.5) / 2, floor, x + 1.5 - left - 14.0, depth=12.0 + floor)
        tube(lv, "Tube%d" % n, x, floor, top)
        sx = x + 1.5 + 1.6
        rising_spikes(lv, "Spikes%d" % n, sx, top, delay, up=1.2, down=2.6)
        xc = x + 0.55
        if n == 3:
            lv.key("Key", xc, floor + 4.0)
        steps += [
            walk(xc, tol=0.3),
            hold((0.15, 1), 0.5),
            # Up under the lid, held there till the spikes at the mouth go down.
            walk(xc, tol=0.3, y=top + 0.4, checkY=True, stick=[0, 1], timeout=12),
            wait("Spikes%d/SpikeBed" % n, sx, top + SPIKE_DEPTH, within=(0, 0.2), stick=[-0.2, 1]),
            walk(sx + 2.2, tol=0.5, stick=[0, 0.3], timeout=10),
        ]
        left = x + 1.5
    lv.hint("Hint1", 11.0, 0.5, "WAIT IN THE TUBE TILL THE SPIKES GO DOWN", show=3.5)
    last = tubes[-1][2]
    # Last, a pit crossed on a platform: a stick held up and right all the
    # way climbs tubes but rolls off into the pit.
    lv.ground("Ground%d" % (len(tubes) + 1), (left + 86.0) / 2, last, 86.0 - left, depth=12.0 + last)
    steps += ferry(lv, "Ferry", 86.0, 96.0, last, 2.4)
    lv.ground("Ground%d" % (len(tubes) + 2), (96.0 + end) / 2, last, end - 96.0, depth=12.0 + last)
    lv.gate(102.0, last)
    lv.decor(-5, end, 31)
    steps += [walk(104.0)]
    lv.route(42, steps)
    return lv



# ------------------------------------------------- levels 37-40 (the hardest)


def stepped_decor(lv, floors, seed):
    """Hills and trees behind a course that climbs or falls: each stands at the
    height of the floor in front of it (floors: (x0, x1, top) each), so none
    hangs in the sky over a course that has gone down a shaft."""
    rnd = random.Random(seed)

    def top_at(x):
        best = None
        for x0, x1, top in floors:
            if x0 - 6 <= x <= x1 + 6:
                best = top if best is None else min(best, top)
        return best if best is not None else floors[0][2]

    left, right = min(f[0] for f in floors), max(f[1] for f in floors)
    x, n = left - 12, 0
    while x < right + 12:
        n += 1
        lv.add("decor_hill", round(x, 2), round(top_at(x) + rnd.uniform(-0.6, 1.4), 2), "Hill%d" % n, z=round(rnd.uniform(14, 25), 2))
        lv.cmd("scale %.2f %.2f 3" % (rnd.uniform(5, 8), rnd.uniform(3.3, 7.3)))
        lv.cmd('set MeshRenderer.material "deco_%s"' % lv.suffix)
        x += rnd.uniform(5, 7.5)
    x, n = left - 4, 0
    while x < right + 4:
        n += 1
        s = rnd.uniform(0.7, 1.15)
        lv.add("decor_tree", round(x, 2), round(top_at(x) + 1.5 + s, 3), "Tree%d" % n, z=round(rnd.uniform(4.7, 7.9), 2))
        lv.cmd("scale %.3f %.3f %.3f" % (s, s, s), 'set MeshRenderer.material "block_%s"' % lv.suffix)
        x += rnd.uniform(3.6, 6.0)


def fog_below(lv, lowest):
    """The ground's fog starts under the lowest floor, not under the first:
    a course that goes down a shaft stays clear to its gate."""
    start = lowest - 4.9
    lv.cmd("select Ambiance", "set AmbianceManager.verticalFogStart %g" % start)


def crack_down(lv, x, top, right, n=""):
    """The way down to the gate through a crack, as Cling ends: a lip from x
    to x + 3 at `top`, a slit 0.7 wide, a wall over a passage 1.4 high, the
    gate's floor 2.4 below `top` from x to `right`. Squeezed through with the
    stick held down: no stick held one way for the whole level gets both up
    to a key and down this. Returns the route's steps and the floor's top."""
    floor = top - 2.4
    lv.block("CrackLip" + n, x + 1.5, top, 3.0, 1.0, material="ground_" + lv.suffix)
    lv.block("CrackWall" + n, x + 5.85, top + 6.0, 4.3, 7.0, material="ground_" + lv.suffix)
    lv.ground("CrackFloor" + n, (x + right) / 2, floor, right - x, depth=12.0 + (top - floor))
    steps = [walk(x + 2.8, tol=0.3), hold((0.4, -0.9), 0.2), hold((0.2, -1), 1.3)]
    return steps, floor


def shaft_lips(first, count, keys):
    """Where the lips of a shaft of hammer drops stand: 12 apart, 14 after a
    landing with a key, whose stretch stands far enough past the hammer that
    its next blow is not struck just behind the jelly, out of sight."""
    lips = [first]
    for n in range(1, count):
        lips.append(lips[-1] + (14.0 if n in keys else 12.0))
    return lips


def hammer_drops(lv, lips, last, top, keys, drop=3.0, tag=""):
    """Down a shaft from a floor at `top`: off each lip (x in `lips`) a drop of
    `drop` to a landing that a hammer sweeps where the jelly comes down, the
    hammers in turn half a beat (3.4 s) apart; the last landing ends at
    `last`. keys: {landing number: key name}, hung over that landing's far
    end. Returns the route's steps (ending on the last landing), the floors
    (for the decor) and the last landing's top."""
    floors, steps = [], []
    y = top
    for k, lip in enumerate(lips):
        n = k + 1
        y = top - drop * n
        end = lips[k + 1] if k + 1 < len(lips) else last
        lv.ground("%sLanding%d" % (tag, n), (lip + end) / 2, y, end - lip, depth=12.0 + (top - y) + max(0.0, -top))
        floors.append((lip, end, y))
        # Over where a jelly rolling off the lip comes down.
        hx, hy = lip + 4.0, y + 3.35
        # In turn half a beat apart: each lip waits a different time.
        lv.hammer("%sHammer%d" % (tag, n), hx, hy, 1.7 * (k % 2), swing_delay=1.2)
        left_end = (round(hx - 2.294, 3), round(hy - 1.606, 3))
        steps += [
            walk(lip - 0.6, tol=0.35, stop=True),
            # The blow has passed when the head reaches the far end of its
            # swing: 2.8 s to drop in and roll clear before the next.
            wait("%sHammer%d/Head/HammerHead" % (tag, n), *left_end, within=(0.5, 0.5)),
            walk(lip + 3.0, tol=0.5),
        ]
        if n in keys:
            # A key over the landing's far end, clear of the hammer: a stretch for it.
            lv.key(keys[n], end - 2.0, y + 2.5)
            steps += [walk(end - 2.0, tol=0.3, stop=True), hold((0, 1), 1.0)]
        elif n < len(lips):
            steps.append(walk(end - 1.0, tol=0.4, stop=True))
    return steps, floors, y


@level
def L37():
    """Hammerfall: down a shaft of eight drops, each landing swept by a
    hammer, the hammers in turn half a beat apart. The jelly waits on each lip
    for the hammer below to strike, drops in behind the blow and is off the
    landing before the next; two keys hang over landings, and the gate lies
    down a crack."""
    lv = Level(37, "Blue")
    lv.head()
    keys = {3: "Key1", 7: "Key2"}
    lips = shaft_lips(16.0, 8, keys)                 # 16, 28, 40, 54, ..., 104
    crack_x = lips[-1] + 14.0                        # the last landing ends at 118
    right = crack_x + 21.0
    lv.ground("Ground0", (-5.0 + lips[0]) / 2, 0.0, lips[0] + 5.0)
    steps, floors, low = hammer_drops(lv, lips, crack_x, 0.0, keys)
    floors.insert(0, (-5.0, lips[0], 0.0))
    lv.hint("Hint1", lips[0] - 3.0, 0.5, "DROP IN BEHIND THE HAMMER'S BLOW", show=4.0)
    crack, floor = crack_down(lv, crack_x, low, right)
    floors.append((crack_x, right, floor))
    steps += [walk(crack_x + 1.0, tol=0.4)] + crack
    lv.walls(-5.0, right, 0.0, floor)
    lv.bounds(-5.5, right + 0.5, bottom=floor - 3.0)
    lv.gate(crack_x + 12.0, floor)
    steps.append(walk(crack_x + 14.0))
    stepped_decor(lv, floors, 37)
    fog_below(lv, floor)
    lv.route(36, steps)
    return lv

def fan_lift(lv, n, fan_x, floor, top, gap=3.0, band=3.0, spikes=False):
    """A fan on the floor at fan_x under a roof, and `gap` to its right a wall
    up to `top` that is sticky only over its last `band` metres: the jelly
    rides the wind up to the roof and only leaving it up there lands it on the
    sticky band (lower, it falls past the bare wall: to the floor, or onto the
    spikes between fan and wall). Returns the wall's x and the route's steps,
    from standing on the fan to over the top."""
    wall = fan_x + gap
    # The roof stops the wind's ride below the wall's top and short of the
    # wall, so the way over is up the band, not across.
    roof = top - 0.4
    height = roof - floor - 0.2
    lv.add("element_fan", fan_x, floor, "Fan%d" % n)
    lv.cmd("set BoxCollider.center [0, %g, 0]" % (0.2 + height / 2), "set BoxCollider.size [1.8, %g, 2]" % height)
    lv.block("Roof%d" % n, (fan_x - 2.0 + wall - 1.8) / 2, roof + 0.6, wall - 1.8 - fan_x + 2.0, 0.6)
    # The band stands out of the wall's face, where it is seen.
    face = wall - 0.5
    lv.add("level_sticky_wall", face, top - band, "StickyWall%d" % n)
    lv.cmd("scale 1 %g 1" % (band / 4.0))
    lv.cmd("select StickyWall%d/Wall" % n, 'set MeshRenderer.material "sticky"')
    if spikes:
        lv.spikes("Spikes%d_" % n, fan_x + 1.6, face - 0.5, floor)
    steps = [
        walk(fan_x, tol=0.3, stop=True),
        # Held still in the wind until up under the roof.
        walk(fan_x, tol=0.6, y=roof - 1.0, checkY=True, stick=[0, 0], timeout=15),
        walk(face - 0.45, tol=0.5, timeout=10),
        walk(face - 0.45, tol=0.5, y=top + 0.3, checkY=True, stick=[0, 1], timeout=15),
        walk(wall + 4.0, tol=0.8, stick=[0, 0.6], timeout=15),
    ]
    return wall, steps


@level
def L39():
    """Thermals: five fans under roofs, each beside a wall that is sticky only
    near its top. The jelly rides the wind up to the roof, leaves it for the
    sticky band and climbs over; from the second pit on there are spikes
    between fan and wall, and the walls stand further off. A key over the
    third storey, and the gate down a crack from the top."""
    lv = Level(39, "Orange")
    lv.head()
    rise = 6.0
    steps = [walk(8.0)]
    fans = [(14.0, 3.0), (31.0, 3.0), (48.0, 3.3), (65.5, 3.5), (83.0, 3.5)]
    start, floor = -5.0, 0.0
    floors = []
    for k, (fan_x, gap) in enumerate(fans):
        n = k + 1
        wall, lift = fan_lift(lv, n, fan_x, floor, floor + rise, gap=gap, spikes=n > 1)
        lv.ground("Floor%d" % n, (start + wall) / 2, floor, wall - start, depth=12.0 + floor)
        floors.append((start, wall, floor))
        if n == 3:
            # A key over the third storey's floor, before its fan: a stretch for it.
            lv.key("Key", fan_x - 5.0, floor + 2.5)
            lift = [walk(fan_x - 5.0, tol=0.3, stop=True), hold((0, 1), 1.0)] + lift
        steps += lift
        start, floor = wall, floor + rise
    lv.hint("Hint1", 10.0, 0.5, "RIDE THE WIND UP, THEN PUSH ONTO THE STICKY BAND", show=4.0)
    # The top storey: down the crack to the gate.
    crack_x = start + 9.0
    right = crack_x + 21.0
    lv.ground("Floor%d" % (len(fans) + 1), (start + crack_x) / 2, floor, crack_x - start, depth=12.0 + floor)
    floors.append((start, crack_x, floor))
    steps += [walk(crack_x + 1.0, tol=0.4)]
    crack, bottom = crack_down(lv, crack_x, floor, right)
    floors.append((crack_x, right, bottom))
    steps += crack
    lv.walls(-5.0, right, 0.0, bottom)
    lv.bounds(-5.5, right + 0.5)
    lv.gate(crack_x + 12.0, bottom)
    steps.append(walk(crack_x + 14.0))
    stepped_decor(lv, floors, 39)
    lv.route(34, steps)
    return lv


def lamp_spikes(lv, name, x, y, start_delay, down=2.0, up=1.0):
    """Spikes that rise and fall (up `up` s, down `down` s), with their lamp."""
    lv.add("element_spikes", x, y, name)
    lv.cmd("set SpikeMover.startDelay %g" % start_delay, "set SpikeMover.spikeDownDelay %g" % down,
           "set SpikeMover.spikeUpDelay %g" % up, "set SpikeMover.spikeMovementDuration 0.35")
    lv.add("element_spike_warning", x, y, name + "Warning")
    lv.cmd("reparent %s" % name, "move 0 0 0")


def crawl_rooms(lv, x, keys, spikes_from=1, gap=0.7, crawl=10.0, room=9.0, tag=""):
    """Along a floor at 0 from x: a low run (its ceiling `gap` over the floor:
    only a squashed jelly gets through), then for each key in `keys` a high
    room with the key hung 2.5 up, and another low run. From room number
    `spikes_from` on (counted from 0), rising spikes guard the next run's
    mouth. Returns the route's steps (from before the first run) and the x
    where the last run ends."""
    steps = [walk(x - 1.5, tol=0.3, stop=True)]
    for k in range(len(keys) + 1):
        n = k + 1
        # A low run: the ceiling a block four deep, its underside `gap` over the floor.
        # In the blocks' colour, not the ground's: the slit under it reads as a way through.
        lv.block("%sCeiling%d" % (tag, n), x + crawl / 2, gap + 4.0, crawl, 4.0)
        steps.append(walk(x + crawl + 0.8, tol=0.4, stick=[0, -0.8], timeout=20))
        x += crawl
        if k == len(keys):
            break
        # A high room: its roof 4 over the floor, a key hung 2.5 up near its start.
        lv.block("%sRoof%d" % (tag, n), x + room / 2, 8.0, room, 4.0, material="ground_" + lv.suffix)
        key_x = x + 3.0
        lv.key(keys[k], key_x, 2.5)
        steps += [walk(key_x, tol=0.3, stop=True), hold((0, 1), 1.0)]
        if k >= spikes_from:
            sx = x + room - 1.4
            lamp_spikes(lv, "%sSpikes%d" % (tag, n), sx, 0.0, 0.8 * k)
            steps += [walk(sx - 1.9, tol=0.3, stop=True),
                      wait("%sSpikes%d/SpikeBed" % (tag, n), sx, -0.8, within=(0, 0.3))]
        x += room
    return steps, x


@level
def L38():
    """Crawlspace: a course under a ceiling that is low and high by turns. In
    the low runs (0.6 high) only a jelly squashed flat gets through; in the
    high rooms between, a key hangs that only a jelly stretched tall reaches,
    and from the second room on the next crawl opens past rising spikes, to be
    crossed while they are down."""
    lv = Level(38, "Green")
    lv.head()
    steps, x = crawl_rooms(lv, 10.0, ["Key1", "Key2", "Key3", "Key4"])
    right = x + 16.0
    lv.ground("Ground0", (-5.0 + right) / 2, 0.0, right + 5.0)
    lv.hint("Hint1", 6.0, 0.5, "HOLD DOWN TO SQUASH FLAT, UP TO STRETCH TALL", show=4.0)
    lv.walls(-5.0, right, 0.0, 0.0)
    lv.bounds(-5.5, right + 0.5)
    lv.gate(right - 9.0, 0.0)
    steps.append(walk(right - 7.0))
    lv.decor(-5, right, 38)
    lv.route(42, steps)
    return lv


@level
def L40():
    """The Long Way Down, the finale: three keys, each behind an idea of the
    three levels before it. The first in a high room between crawls (the
    second crawl past rising spikes), the second up two fan lifts whose walls
    are sticky only near the top, the third over a landing of the hammers'
    shaft back down; the gate lies down a crack."""
    lv = Level(40, "Yellow")
    lv.head()
    steps, x = crawl_rooms(lv, 10.0, ["Key1"], spikes_from=0, tag="Crawl")
    floors = [(-5.0, x, 0.0)]
    lifts = [(x + 6.0, 3.3), (x + 23.0, 3.5)]
    start, floor, rise = -5.0, 0.0, 6.0
    for k, (fan_x, gap) in enumerate(lifts):
        n = k + 1
        wall, lift = fan_lift(lv, n, fan_x, floor, floor + rise, gap=gap, spikes=True)
        lv.ground("Floor%d" % n, (start + wall) / 2, floor, wall - start, depth=12.0 + floor)
        floors.append((start, wall, floor))
        steps += lift
        start, floor = wall, floor + rise
    lv.key("Key2", start + 4.0, floor + 2.5)
    steps += [walk(start + 4.0, tol=0.3, stop=True), hold((0, 1), 1.0)]
    keys = {3: "Key3"}
    lips = shaft_lips(start + 10.0, 4, keys)
    lv.ground("Floor%d" % (len(lifts) + 1), (start + lips[0]) / 2, floor, lips[0] - start, depth=12.0 + floor)
    floors.append((start, lips[0], floor))
    crack_x = lips[-1] + 14.0
    right = crack_x + 21.0
    drops, dfloors, low = hammer_drops(lv, lips, crack_x, floor, keys)
    steps += drops
    floors += dfloors
    crack, bottom = crack_down(lv, crack_x, low, right)
    floors.append((crack_x, right, bottom))
    steps += [walk(crack_x + 1.0, tol=0.4)] + crack
    lv.hint("Hint1", 6.0, 0.5, "THREE KEYS: CRAWL, RIDE THE WIND, DROP PAST THE HAMMERS", show=4.0)
    lv.walls(-5.0, right, 0.0, bottom)
    lv.bounds(-5.5, right + 0.5, bottom=bottom - 3.0)
    lv.gate(crack_x + 12.0, bottom)
    steps.append(walk(crack_x + 14.0))
    stepped_decor(lv, floors, 40)
    fog_below(lv, bottom)
    lv.route(46, steps)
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
