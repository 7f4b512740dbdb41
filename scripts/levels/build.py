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
