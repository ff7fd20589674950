"""The heaviest fields: the maze, 10 clients driving with pens down in the
curve style, robots in the turtle slots left, the 300 coins of the bank and
all 53 cards on the field; the frames counted from buffer swaps and the
ticks read from the clients' replies, each against the timer's rate.

Two fields: in turtle graphics mode every client sends "! U" when it
connects (the maze's walls exist but are not drawn, the labels are off, and
each such connection repaints the floor); in battle mode the walls are
drawn, the labels are on, and clients and robots fire at each other. A
client whose turtle is shot down connects again, so the field stays full.
Both fields are filled in turtle graphics mode, where the clients can jump
off the crowded birth cell of the maze; the battle field then enters battle
mode by the operator's key. Each field also runs held to two CPUs, as on
the CI machines.
"""

import random
import threading
import time

from common import (SECONDS, SMALL_MACHINE_CPUS, TIMER_RATE, TURTLES, Field, harness,
                    quietest_cpus, report)


MAZE_DRONES = 4   # the maze's fixed drones, one in each corner cell


class HeavyField:
    CLIENTS = 10
    ROBOTS = 19
    FIRE_CHANCE = 0.05   # per command of a battle-mode client

    def __init__(self, battle, clients=CLIENTS, spare_turtles=0, cpus=None, args=()):
        self.battle = battle
        # Counted from the table, not from the turtles alive at a launch: a
        # driver shot down and not yet back would leave its slot to a robot,
        # and then one of the clients would find no room.
        self.robot_budget = min(self.ROBOTS, TURTLES - MAZE_DRONES - clients - spare_turtles)
        self.field = Field(cpus, args)
        self.program = self.field.program
        self.program.key("M")          # the maze, in battle mode
        self.program.wait_for_line("entering maze mode")
        if battle:
            self._operator_mode_key("turtle graphics")
        self.fighting = threading.Event()
        self.stop = threading.Event()
        self.set_up = threading.Semaphore(0)
        self.robots_done = threading.Event()
        self.last_tick = 0
        self.robots = 0
        self.reconnects = 0
        self.drivers = [threading.Thread(target=self._drive, args=(k,), daemon=True)
                        for k in range(clients)]
        for d in self.drivers:
            d.start()
        for _ in range(clients):
            self.set_up.acquire(timeout=120)
        self.robots_done.wait(timeout=120)
        if battle:
            self._operator_mode_key("battle")
            self.fighting.set()
        time.sleep(1.0)

    def _operator_mode_key(self, mode):
        seen = self.program.count_lines(f"entering {mode} mode")
        self.program.key("exclam")
        harness.wait_until(lambda: self.program.count_lines(f"entering {mode} mode") > seen,
                           what=f"{mode} mode")

    def describe(self):
        return f"{'battle mode' if self.battle else 'turtle graphics'}, {self.robots} robots"

    def _lay(self, k, client, rng):
        """Each client lays 30 coins of the bank; the first also the cards."""
        for _ in range(30):
            client.command("O X")
        if k == 0:
            for n in range(1, 54):
                client.command(f"Z {n} {rng.uniform(-240, 240):.1f} {rng.uniform(-240, 240):.1f}")

    def _launch_robot(self, client):
        """In the maze every turtle is born in the south-west cell, which
        holds two at most, so the first client launches the robots one at a
        time as the others drive off, until there are 19 or the turtle table
        has only the slots of the clients and the spare ones left."""
        if self.robots >= self.robot_budget:
            self.robots_done.set()
        elif client.command("R").ok:
            self.robots += 1

    def _start_lines(self, rng):
        # Off the crowded birth cell (refused in battle mode), pen down.
        lines = [f"J {rng.uniform(-200, 200):.1f} {rng.uniform(-200, 200):.1f}", "L B", "P D",
                 f"W {rng.choice((1, 2, 3))}",
                 f"K {rng.random():.2f} {rng.random():.2f} {rng.random():.2f}"]
        # Graphics mode, in which the maze walls let the turtles pass.
        return lines if self.battle else ["! U"] + lines

    def _step(self, client, rng):
        """One move of a driver; the tick of its reply."""
        if not self.fighting.is_set():
            client.command(f"F {rng.uniform(1, 3):.1f}")
            return client.command(f"T L {rng.uniform(2, 6):.1f}").tick
        # Battle mode takes 2 units and 3 degrees a command at most, and the
        # maze's walls stop the turtle: wander, turning harder when blocked.
        if rng.random() < self.FIRE_CHANCE:
            client.command("X")
        if not client.command("F 2").ok:
            for _ in range(rng.randint(10, 40)):
                client.command("T L 3")
        return client.command(f"T L {rng.uniform(-3, 3):.1f}").tick

    def _drive(self, k):
        rng = random.Random(k)
        laid = False
        client = None
        while not self.stop.is_set():
            try:
                client = harness.TurtleClient()
                client.command(".")
                for line in self._start_lines(rng):
                    client.command(line)
                if not laid:
                    laid = True
                    try:
                        self._lay(k, client, rng)
                    finally:
                        self.set_up.release()
                while not self.stop.is_set():
                    if k == 0 and not self.robots_done.is_set():
                        self._launch_robot(client)
                    self.last_tick = self._step(client, rng)
            except (AssertionError, OSError):
                self.reconnects += 1
                time.sleep(0.05)         # shot down, or no room to be born: connect again
            if client is not None:
                client.close()
                client = None

    def rates(self, seconds):
        """Frames and ticks per second over the next stretch, and the CPU
        milliseconds that each frame cost the program and its X server."""
        f0, t0, s0 = self.field.frames(), self.last_tick, time.monotonic()
        c0 = self.field.cpu_seconds()
        time.sleep(seconds)
        f1, t1, s1 = self.field.frames(), self.last_tick, time.monotonic()
        c1 = self.field.cpu_seconds()
        frames = max(f1 - f0, 1)
        cpu_per_frame = [1000 * (after - before) / frames for before, after in zip(c0, c1)]
        return (f1 - f0) / (s1 - s0), (t1 - t0) / (s1 - s0), cpu_per_frame

    def close(self):
        self.stop.set()
        for d in self.drivers:
            d.join(harness.WAIT)
        self.field.close()


def heavy_field_figures(battle, cpus=None):
    heavy = HeavyField(battle, cpus=cpus)
    try:
        reconnects = heavy.reconnects
        frames, ticks, cpu_per_frame = heavy.rates(2 * SECONDS)
        held = f", {len(cpus)} CPUs" if cpus else ""
        cpu = " + ".join(f"{ms:.1f}" for ms in cpu_per_frame)
        note = (f"{heavy.reconnects - reconnects} reconnections, CPU a frame {cpu} ms "
                "(program + X server)")
        report(f"heaviest field frames ({heavy.describe()}{held})", frames, "frames/s",
               TIMER_RATE, "timer/s", 0.9 if cpus else 0.98, note)
        report(f"heaviest field ticks ({heavy.describe()}{held})", ticks, "ticks/s",
               TIMER_RATE, "timer/s", 0.9 if cpus else 0.98)
    finally:
        heavy.close()


BENCHMARKS = [
    ("heavy-graphics", lambda: heavy_field_figures(False)),
    ("heavy-battle", lambda: heavy_field_figures(True)),
    ("2cpus-graphics", lambda: heavy_field_figures(False, quietest_cpus(SMALL_MACHINE_CPUS))),
    ("2cpus-battle", lambda: heavy_field_figures(True, quietest_cpus(SMALL_MACHINE_CPUS))),
]
