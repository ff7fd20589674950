// Quorvane's client for Node.js: drive a turtle on the shared field.
//
//   import { Turtle } from "./quorvane.mjs";
//   const t = await Turtle.connect();
//   await t.forward(100);
//   t.close();
//
// Turtle.connect(host, port) opens a connection to the turtle server (host
// and port default to QUORVANE_HOST and QUORVANE_PORT, then 127.0.0.1:2222)
// and gives the turtle Python turtle's conventions: it starts at (0, 0)
// facing east with the pen down (in turtle graphics mode), angles are degrees
// counter-clockwise. Every method sends its command, waits for the reply and
// resolves; calls that are not awaited still go one after the other. A
// command the field refuses rejects with Refused, a connection that ends
// with Disconnected. No dependencies beyond Node's own modules.

import { readFileSync } from "node:fs";
import net from "node:net";
import { DEFAULT_PORT, explain, numberFromEnvironment, wrongPort } from "./refusal.mjs";

export const Events = Object.freeze({
  NONE: 0, GOT_HIT: 0x1, COLLIDE_TURTLE: 0x2, COLLIDE_DRONE: 0x4, COLLIDE_OBSTACLE: 0x8,
  COLLIDE_WALL: 0x10, COIN_NEAR: 0x20, EYED: 0x40, RADAR_FOUND: 0x80, GOT_MSG: 0x100,
});

// What the range sensor sees ahead.
export const NOTHING = 0, TURTLE = 1, DRONE = 2, OBSTACLE = 3, WALL = 4;

const CONTACTS = [
  [Events.COLLIDE_TURTLE, "turtle"], [Events.COLLIDE_DRONE, "drone"],
  [Events.COLLIDE_OBSTACLE, "obstacle"], [Events.COLLIDE_WALL, "wall"],
];
const REPLY_LINE = /^(?:(.*) )?(OK|ERR) @ (\d+) (\d+)$/;
const LABEL_BYTES = 127;   // a stamped text or a name keeps 127 bytes
const FIELD_EDGE = 256;
const JUMP_WALL_CLEARANCE = 10;
const STEP_AWAY = 30;      // how far a turtle moves to leave one it touches
// How far from a jump's target the turtle looks closer when it cannot tell
// from afar whether the target is free: never exactly on the target, where
// another turtle's centre may be.
const HAIR = 0.001;
const START_SENSOR_RANGE = 20;
const BATTLE_TURN = 3;     // the largest turn battle mode allows
const FAN_CORNERS = 5;     // corners a polygon-style stroke visits after its first
const MAX_DRONES = 10;
const DYING_MS = 3000;     // a hit this shortly before the end: the turtle died
const SERVER_PEN = [1, 0, 0];
const STYLE_LETTERS = { lines: "", points: "P", polygon: "S", curve: "B" };

// Every name of the window system's colour database, as 0..255 components:
// clients/colors.json (generated from rgb.txt by scripts/colors_from_rgb.py;
// its first entry, "_source", names the source), the one list of every
// client library, which each package carries (in the source tree as a link).
const COLOR_NAMES = Object.fromEntries(Object.entries(
  JSON.parse(readFileSync(new URL("./colors.json", import.meta.url), "utf8")))
  .filter(([name]) => !name.startsWith("_")));

export class QuorvaneError extends Error {}

// The server answered ERR; reason says why in one word (turtle, drone,
// obstacle, wall, battle_mode, no_score, dead, bank_empty, no_coins,
// drone_limit, field_full, name_taken (on a field with unique names), or
// refused when none of these could be told).
export class Refused extends QuorvaneError {
  constructor(command, reason, explanation) {
    super(`${command} refused: ${explanation}`);
    this.name = "Refused";
    this.command = command;
    this.reason = reason;
  }
}

// The connection has ended; reason is died, ended, rejected, class_code (the
// field wants a class code, and it was wrong or missing), timeout (no reply
// within the timeout; the connection is closed) or unreachable. For rejected,
// cause says why as far as the client can tell: private, field_full,
// clients_full or wrong_port; the message says what to do.
export class Disconnected extends QuorvaneError {
  constructor(reason, message, cause = null) {
    super(message);
    this.name = "Disconnected";
    this.reason = reason;
    this.cause = cause;
  }
}

// One reply line: "[text ]OK|ERR @ tick events".
export class Reply {
  constructor(line) {
    const match = REPLY_LINE.exec(line);
    if (!match) throw Object.assign(new QuorvaneError(`not a reply line: ${JSON.stringify(line)}`), { line });
    this.line = line;
    this.text = match[1] ?? "";
    this.ok = match[2] === "OK";
    this.tick = Number(match[3]);
    this.events = Number(match[4]) & 0x1ff;
  }

  numbers() {
    return this.text.split(" ").filter((w) => w !== "").map(Number);
  }
}

// A number as a command word: the shortest text that reads back exactly.
export function number(value) {
  const x = Number(value);
  if (!Number.isFinite(x)) throw new RangeError(`${value} is not a finite number`);
  return String(x);
}

// Text as the hexadecimal bytes of commands N and S, cut between characters:
// in UTF-8 (names), or in Latin-1, the floor font's, where characters it
// lacks become "?" (stamped texts).
export function hexText(text, limit = LABEL_BYTES, encoding = "utf8") {
  let flat = String(text).replaceAll("\0", "");
  if (encoding === "latin1") flat = flat.replace(/[^\x00-\xff]/gu, "?");
  let bytes = Buffer.from(flat, encoding);
  if (bytes.length > limit) {
    let cut = limit;
    while (cut > 0 && (bytes[cut] & 0xc0) === 0x80) cut--;
    bytes = bytes.subarray(0, cut);
  }
  return bytes.toString("hex");
}

// A colour given as a name of the colour database, "#rgb", "#rrggbb",
// "#rrrgggbbb", "#rrrrggggbbbb", [r, g, b] or r, g, b (in colour mode 1:
// components 0..1; 255: 0..255), as components 0..1; anything else is a
// RangeError in the words of Python's turtle module.
export function parseColor(args, mode = 1) {
  if (args.length === 1 && typeof args[0] === "string") return parseColorText(args[0]);
  const parts = args.length === 1 ? Array.from(args[0]) : args;
  if (parts.length !== 3) throw new RangeError(`bad color arguments: ${JSON.stringify(args)}`);
  if (!parts.every((c) => typeof c === "number" && c >= 0 && c <= mode)) {
    throw new RangeError(`bad color sequence: ${JSON.stringify(parts)}`);
  }
  return parts.map((c) => c / mode);
}

function parseColorText(text) {
  const hex = /^#([0-9a-f]{3}|[0-9a-f]{6}|[0-9a-f]{9}|[0-9a-f]{12})$/i.exec(text);
  if (hex) {
    const size = hex[1].length / 3;
    const top = 16 ** size - 1;
    return [0, 1, 2].map((i) => parseInt(hex[1].slice(i * size, (i + 1) * size), 16) / top);
  }
  const rgb = text.startsWith("#") ? undefined : COLOR_NAMES[text.toLowerCase().replaceAll(" ", "")];
  if (!rgb) throw new RangeError(`bad color string: ${text}`);
  return rgb.map((c) => c / 255);
}

// How many straight steps draw an arc (every step takes one frame).
export function circleSteps(radius, extent) {
  return 1 + Math.trunc(Math.min(11 + Math.abs(radius) / 6, 59) * Math.abs(extent) / 360);
}

// One turtle's name from QUORVANE_NAME: NAME, then NAME-2, NAME-3 ...
let namedTurtles = 0;
function nameFromEnvironment() {
  const base = process.env.QUORVANE_NAME;
  if (!base) return null;
  namedTurtles += 1;
  return namedTurtles === 1 ? base : `${base}-${namedTurtles}`;
}

function portFromEnvironment() {
  const text = process.env.QUORVANE_PORT;
  if (!text) return DEFAULT_PORT;
  const port = Number(text);
  if (!Number.isInteger(port)) throw new RangeError(`QUORVANE_PORT=${text} is not a port number`);
  return port;
}

function article(what) {
  return ("aeiou".includes(what[0]) ? "an " : "a ") + what;
}

const degrees = (radians) => (radians * 180) / Math.PI;
const colorWords = (rgb) => rgb.map(number).join(" ");
const jumpLine = ([x, y]) => `J ${number(x)} ${number(y)}`;

// The corners of a round dot of diameter size around a centre: enough that
// no edge lies more than a quarter pixel inside the circle (for dots up to
// 400 across), each to a thousandth so that the commands stay short.
export function roundDot([x, y], size) {
  const count = Math.max(8, Math.min(64, Math.round(4 * Math.sqrt(size))));
  const at = (v) => Math.round(v * 1000) / 1000;
  return Array.from({ length: count }, (_, k) => {
    const a = (2 * Math.PI * k) / count;
    return [at(x + (size / 2) * Math.cos(a)), at(y + (size / 2) * Math.sin(a))];
  });
}

// The commands that fill a convex shape in the polygon style, which fills the
// polygon of a stroke's last six points: a fan from the first corner, pen
// down there, up to five corners, pen up, back to the first corner. They
// start and end with the pen up; one piece draws the same as one by one.
export function fanCommands(shape, rgb) {
  const lines = ["P U", `K ${colorWords(rgb)}`, "L S"];
  for (let first = 1; first < shape.length - 1;) {
    const last = Math.min(first + FAN_CORNERS - 1, shape.length - 1);
    lines.push(jumpLine(shape[0]), "P D", ...shape.slice(first, last + 1).map(jumpLine), "P U");
    first = last;
  }
  return lines;
}

const SILENCE_NOTICE_MS = 10000; // without a reply, the program is told once

// The connection: whole lines out, reply lines back in order. A reply that
// takes longer than SILENCE_NOTICE_MS is said once on stderr; past timeoutMs
// (null: never) the connection is ended.
class Connection {
  constructor(socket, where, timeoutMs) {
    this.socket = socket;
    this.where = where;
    this.timeoutMs = timeoutMs;
    this.pending = "";
    this.waiting = [];   // { lines: n, replies: [], resolve, reject }
    this.closed = null;
    socket.setNoDelay(true);
    socket.setEncoding("latin1");
    socket.on("data", (chunk) => this.receive(chunk));
    socket.on("close", () => this.end("closed by the server"));
    socket.on("error", (error) => this.end(error.message));
  }

  static open(host, port, timeoutMs) {
    return new Promise((resolve, reject) => {
      const socket = net.createConnection({ host, port });
      socket.once("connect", () => {
        socket.removeListener("error", reject);
        resolve(new Connection(socket, `${host}:${port}`, timeoutMs));
      });
      socket.once("error", reject);
    });
  }

  exchange(lines) {
    if (this.closed) return Promise.reject(new ClosedError(this.closed));
    return new Promise((resolve, reject) => {
      const timers = [setTimeout(() => {
        console.error(`quorvane: no reply from Quorvane at ${this.where} for ${SILENCE_NOTICE_MS / 1000} s: ` +
          "the server has stopped or is frozen; still waiting" +
          (this.timeoutMs === null ? " (QUORVANE_TIMEOUT or the timeout option sets how long)" : ""));
      }, SILENCE_NOTICE_MS)];
      if (this.timeoutMs !== null) {
        timers.push(setTimeout(() => this.end(`no reply from Quorvane at ${this.where} within ` +
          `${this.timeoutMs / 1000} s (QUORVANE_TIMEOUT or the timeout option)`, true), this.timeoutMs));
      }
      const done = (settle) => (value) => { timers.forEach(clearTimeout); settle(value); };
      this.waiting.push({ count: lines.length, replies: [], resolve: done(resolve), reject: done(reject) });
      this.socket.write(lines.map((line) => line + "\n").join(""), "latin1");
    });
  }

  receive(chunk) {
    this.pending += chunk;
    let newline;
    while ((newline = this.pending.indexOf("\n")) >= 0) {
      const line = this.pending.slice(0, newline);
      this.pending = this.pending.slice(newline + 1);
      const head = this.waiting[0];
      if (!head) continue;
      try {
        head.replies.push(new Reply(line));
      } catch (error) {
        this.waiting.shift();
        head.reject(error);
        continue;
      }
      if (head.replies.length === head.count) {
        this.waiting.shift();
        head.resolve(head.replies);
      }
    }
  }

  end(why, timedOut = false) {
    if (this.closed) return;
    this.closed = why;
    for (const waiter of this.waiting.splice(0)) waiter.reject(Object.assign(new ClosedError(why), { timedOut }));
    this.socket.destroy();
  }
}

class ClosedError extends Error {}

export class Turtle {
  // Connects and starts the turtle (see the top of this file). options:
  // name (else QUORVANE_NAME), home (false: stay where the turtle was born),
  // classCode (else QUORVANE_CLASS_CODE), sent before anything else;
  // timeout: seconds to wait for a reply (else QUORVANE_TIMEOUT, else for
  // ever; past 10 s stderr says so).
  static async connect(host, port, options = {}) {
    const where = { host: host ?? (process.env.QUORVANE_HOST || "127.0.0.1"),
                    port: port ?? portFromEnvironment() };
    let connection;
    try {
      const timeout = options.timeout ?? numberFromEnvironment("QUORVANE_TIMEOUT");
      connection = await Connection.open(where.host, where.port, timeout ? timeout * 1000 : null);
    } catch (error) {
      throw new Disconnected("unreachable",
        `cannot connect to Quorvane at ${where.host}:${where.port}: ${error.message}`);
    }
    const turtle = new Turtle(connection, where);
    const code = options.classCode ?? (process.env.QUORVANE_CLASS_CODE || null);
    const local = connection.socket.localAddress;
    let replies;
    try {
      replies = await turtle._exchange([...(code ? [`A ${code}`] : []), "."]);
    } catch (error) {
      const http = error.line?.startsWith("HTTP/");
      if (!http && !(error instanceof Disconnected && error.reason === "ended")) throw error;
      turtle.close();
      const [cause, message] = http ? wrongPort(where.host, where.port)
        : await explain(where.host, where.port, local, Boolean(code));
      throw new Disconnected("rejected", message, cause);
    }
    // Only a client still without a turtle gets ERR for ".".
    if (!replies[replies.length - 1].ok) {
      turtle.close();
      throw new Disconnected("class_code", code
        ? `Quorvane at ${where.host}:${where.port} refused the class code in QUORVANE_CLASS_CODE`
        : `Quorvane at ${where.host}:${where.port} wants a class code: set QUORVANE_CLASS_CODE ` +
          "to the code your teacher gave");
    }
    const name = options.name ?? nameFromEnvironment();
    if (name) await turtle.name(name);
    if (options.home ?? true) await turtle._serial(() => turtle._startHome());
    return turtle;
  }

  constructor(connection, where) {
    this.host = where.host;
    this.port = where.port;
    this._conn = connection;
    this._queue = Promise.resolve();
    this._events = 0;
    this._blockedBy = null;   // the contact the server reports only once
    this._lastHit = null;
    this._sensorRange = START_SENSOR_RANGE;
    this._closedHere = false;
    this._penDown = false;
    this._penColor = SERVER_PEN;
    this._penWidth = 1;
    this._style = "lines";
    this._colormode = 1;
    this._drones = 0;
    this._visible = true;
  }

  // Runs fn after every call made before it has finished.
  _serial(fn) {
    const run = this._queue.then(fn);
    this._queue = run.catch(() => {});
    return run;
  }

  async _exchange(lines) {
    let replies;
    try {
      replies = await this._conn.exchange(lines);
    } catch (error) {
      if (!(error instanceof ClosedError)) throw error;
      if (error.timedOut) throw new Disconnected("timeout", error.message);
      if (this._closedHere) {
        throw new Disconnected("ended", "this program closed the turtle's connection (close())");
      }
      const died = this._lastHit !== null && Date.now() - this._lastHit < DYING_MS;
      throw died
        ? new Disconnected("died", "the turtle died (it was hit) and Quorvane closed its connection")
        : new Disconnected("ended", "Quorvane closed the connection: the operator removed the " +
                                    "turtles or stopped the program (or the turtle died)");
    }
    for (const reply of replies) {
      this._events |= reply.events;
      if (reply.events & Events.GOT_HIT) this._lastHit = Date.now();
      for (const [bit, what] of CONTACTS) if (reply.events & bit) this._blockedBy = what;
    }
    return replies;
  }

  async _send(line) {
    return (await this._exchange([line]))[0];
  }

  async _query(line) {
    return (await this._send(line)).numbers();
  }

  // Runs a command (or judges the reply given) and rejects on a refusal.
  async _do(line, call, given) {
    const reply = given ?? (await this._send(line));
    if (reply.ok) {
      const turned = line[0] === "T" && "LR".includes(line[2]) && Number(line.slice(4)) !== 0;
      if ("FB".includes(line[0]) || turned) this._blockedBy = null;
      return reply;
    }
    const [reason, explanation] = await this._why(line, reply);
    throw new Refused(call, reason, explanation);
  }

  async _why(line, reply) {
    const letter = line[0];
    for (const [bit, what] of CONTACTS) if (reply.events & bit) return [what, "blocked by " + article(what)];
    if ("FB".includes(letter) && this._blockedBy) return [this._blockedBy, "blocked by " + article(this._blockedBy)];
    if (!(await this._query("Q A"))[0]) return ["dead", "the turtle is dead"];
    if (letter === "X" || ("FBT".includes(letter) && (await this._inBattleMode()))) {
      if ((await this._query("Q S"))[0] < 1) {
        return ["no_score", "the turtle's score is 0 (in battle mode moving and turning need 1 " +
                            "or more, and firing always does)"];
      }
    }
    if ("JG".includes(letter)) return this._whyJump(line);
    if (letter === "O") {
      if (line[2] === "B") return ["bank_empty", "the bank holds fewer than 10 coins, or the field is locked"];
      if (line[2] === "X") return ["bank_empty", "the bank is empty, or the field is locked"];
      return ["no_coins", "the turtle carries no coins"];
    }
    if (letter === "D" && this._drones >= MAX_DRONES) return ["drone_limit", "this turtle has launched 10 drones already"];
    if ("DR".includes(letter)) {
      return ["field_full", "there is no free place on the field (30 turtles at most), or the " +
                            "field is locked or allows this turtle no more launches"];
    }
    if (letter === "N") return ["name_taken", "another turtle on this field has that name"];
    return ["refused", `Quorvane answered ${JSON.stringify(reply.line)}`];
  }

  async _whyJump(line) {
    if (await this._inBattleMode()) return ["battle_mode", "not allowed in battle mode"];
    let [x, y] = line.split(" ").slice(1, 3).map(Number);
    if (line[0] === "G") {
      const [hx, hy] = await this._query("Q P");
      [x, y] = [hx + x, hy + y];
    }
    if (Math.max(Math.abs(x), Math.abs(y)) > FIELD_EDGE - JUMP_WALL_CLEARANCE) {
      return ["wall", "the target is off the field or too near its edge (walls are solid)"];
    }
    return ["turtle", "another turtle touches this one (a turtle in contact cannot jump), or " +
                      "the target is too near a wall"];
  }

  // Facing a direction is refused only in battle mode, and a refused face
  // answers with the position; in graphics mode the heading is turned back.
  async _inBattleMode() {
    const [heading] = await this._query("Q D");
    if ((await this._send("T E")).text) return true;
    if (heading) {
      await this._send(`T L ${number(heading)}`);
      this._blockedBy = null;
    }
    return false;
  }

  async _startHome() {
    if ((await this._send("T E")).text) return;   // battle mode: stays as born
    if ((await this._targetTaken(0, 0)) || !(await this._send("J 0 0")).ok) {
      const [x, y] = await this._query("Q P");
      process.stderr.write(`quorvane: (0, 0) is taken; this turtle starts at (${x.toFixed(1)}, ${y.toFixed(1)})\n`);
    }
    await this._pendown();
  }

  // Whether another turtle stands within 20 of (x, y). A jump does not look
  // where it lands, and a turtle that lands on another cannot jump again (nor,
  // on its very centre, ever move apart from it); so the range sensor looks
  // first, from here towards the point, which costs one frame and moves
  // nothing. What it sees may only lie on the way: then the turtle looks closer.
  async _targetTaken(x, y) {
    const [nearest, facing, position] = await this._exchange(["Q R 1", "Q D", "Q P"]);
    if (!nearest.ok) return false;   // no other turtle on the field
    const [heading] = facing.numbers();
    const here = position.numbers();
    const distance = Math.hypot(x - here[0], y - here[1]);
    if (distance === 0) return false;
    // Turned back by the same angle, not faced: battle mode clamps both
    // turns alike, and facing is refused there.
    const turn = ((((degrees(Math.atan2(y - here[1], x - here[0])) - heading + 180) % 360) + 360) % 360) - 180;
    const replies = await this._exchange([`T L ${number(turn)}`, `E ${number(distance)}`, "Q F",
                                          `E ${number(this._sensorRange)}`, `T L ${number(-turn)}`]);
    this._blockedBy = null;   // as turns clear the server's contact latches
    if (replies[2].numbers()[0] === NOTHING) return false;
    return this._takenCloseBy(x, y, here, heading);
  }

  // The closer look: the turtle goes, pen up, to a point a hair from (x, y),
  // where a move of length 0 is refused when another turtle is within 20, and
  // comes back, pen and heading as they were.
  async _takenCloseBy(x, y, here, heading) {
    if ((await this._send("T E")).text) return false;   // battle mode: jumps are refused anyway
    const away = Math.hypot(here[0] - x, here[1] - y);
    const near = [x + ((here[0] - x) / away) * HAIR, y + ((here[1] - y) / away) * HAIR];
    const lift = this._penDown ? ["P U"] : [];
    const replies = await this._exchange([...lift, jumpLine(near), "F 0"]);
    const taken = replies.at(-2).ok && !replies.at(-1).ok;
    if (taken) await this._stepAway();
    await this._exchange([jumpLine(here), "T E", `T L ${number(heading)}`, ...(this._penDown ? ["P D"] : [])]);
    this._blockedBy = null;
    return taken;
  }

  // A move away from a turtle's centre is never blocked by it, and the
  // radar's bearing is within 20 degrees of that centre.
  async _stepAway() {
    const nearest = await this._send("Q R 1");
    if (nearest.ok) {
      await this._exchange([`T L ${number(nearest.numbers()[0] + 180)}`, `F ${STEP_AWAY}`, "T E"]);
    }
    this._blockedBy = null;
  }

  // Moving and turning.
  async _forward(d) { await this._do(`F ${number(d)}`, `forward(${d})`); }
  async _back(d) { await this._do(`B ${number(d)}`, `back(${d})`); }
  async _left(a) { await this._do(`T L ${number(a)}`, `left(${a})`); }
  async _right(a) { await this._do(`T R ${number(a)}`, `right(${a})`); }

  // Jumps, drawing a line with the pen down; refused where another turtle
  // stands within 20 of the point (two that overlap cannot jump), and in
  // battle mode.
  async _goto(x, y) {
    if (y === undefined) [x, y] = x;
    const call = `goto(${x}, ${y})`;
    if (await this._targetTaken(x, y)) {
      throw new Refused(call, "turtle", `(${x}, ${y}) is taken: another turtle stands within 20 ` +
                                        "of it, and a turtle landing there could not jump away again");
    }
    await this._do(`J ${number(x)} ${number(y)}`, call);
  }

  async _setx(x) { await this._goto(x, (await this._position())[1]); }
  async _sety(y) { await this._goto((await this._position())[0], y); }

  // Faces the direction (degrees, 0 east, 90 north). In battle mode, which
  // allows no facing and turns of 3 degrees at most, it turns there in steps,
  // one frame each.
  async _setheading(to) {
    const call = `setheading(${to})`;
    const [faced, turned] = await this._exchange(["T E", `T L ${number(to)}`]);
    await this._do(`T L ${number(to)}`, call, turned);
    if (!faced.text) return;
    const [heading] = await this._query("Q D");
    for (let left = ((((to - heading + 180) % 360) + 360) % 360) - 180; left !== 0;) {
      const step = Math.max(-BATTLE_TURN, Math.min(BATTLE_TURN, left));
      await this._do(`T L ${number(step)}`, call);
      left -= step;
    }
  }

  async _home() {
    await this._goto(0, 0);
    await this._setheading(0);
  }

  // An arc of the given radius (centre to the left; to the right when it is
  // negative), extent degrees long (a full circle by default), in steps.
  async _circle(radius, extent = 360, steps) {
    steps = steps === undefined ? circleSteps(radius, extent) : Math.max(1, Math.trunc(steps));
    let turn = extent / steps;
    let length = 2 * radius * Math.sin((turn / 2) * Math.PI / 180);
    if (radius < 0) [length, turn] = [-length, -turn];
    const call = `circle(${radius}, ${extent})`;
    let first = turn / 2;
    for (let i = 0; i < steps; i++) {
      // Each turn travels with the step that follows it: one frame per step.
      const lines = [`T L ${number(first)}`, `F ${number(length)}`];
      const replies = await this._exchange(lines);
      for (let k = 0; k < 2; k++) await this._do(lines[k], call, replies[k]);
      first = turn;
    }
    await this._do(`T L ${number(turn / 2)}`, call);
  }

  // Where it is, as the server reports it (six decimals).
  async _position() {
    const reply = await this._send("Q P");
    if (!reply.ok) throw new Refused("position()", "dead", "the turtle is dead");
    return reply.numbers();
  }

  async _xcor() { return (await this._position())[0]; }
  async _ycor() { return (await this._position())[1]; }
  async _heading() { return ((((await this._query("Q D"))[0]) % 360) + 360) % 360; }

  async _distance(x, y) {
    if (y === undefined) [x, y] = x;
    const [hx, hy] = await this._position();
    return Math.hypot(x - hx, y - hy);
  }

  async _towards(x, y) {
    if (y === undefined) [x, y] = x;
    const [hx, hy] = await this._position();
    return ((degrees(Math.atan2(y - hy, x - hx)) % 360) + 360) % 360;
  }

  // The pen.
  async _pendown() { await this._do("P D", "pendown()"); this._penDown = true; }
  async _penup() { await this._do("P U", "penup()"); this._penDown = false; }
  isdown() { return this._penDown; }

  // A colour command. The floor blends each line from the colour its start
  // point was reached with, so with the pen down the pen is lowered again to
  // record the colour here (a brush is lifted first, in a frame of its own,
  // to finish its stroke): the next line is wholly in it.
  async _penSetting(line, call) {
    if (!this._penDown) return void (await this._do(line, call));
    if (this._style === "curve") await this._do("P U", call);
    const replies = await this._exchange([line, "P D"]);
    await this._do(line, call, replies[0]);
    await this._do("P D", call, replies[1]);
  }

  async _pensize(width) {
    if (width === undefined) return this._penWidth;
    await this._do(`W ${number(width)}`, `pensize(${width})`);
    this._penWidth = Number(width);
  }

  colormode(mode) {
    if (mode === undefined) return this._colormode;
    if (mode !== 1 && mode !== 255) throw new RangeError("colour mode is 1 or 255");
    this._colormode = mode;
  }

  async _pencolor(...color) {
    if (color.length === 0) {
      return this._colormode === 255 ? this._penColor.map((c) => Math.round(c * 255)) : [...this._penColor];
    }
    const rgb = parseColor(color, this._colormode);
    await this._penSetting(`K ${colorWords(rgb)}`, `pencolor(${JSON.stringify(color)})`);
    this._penColor = rgb;
  }

  // Quorvane's trail styles: lines, points, polygon, curve (a brush).
  async _lineStyle(style) {
    if (style === undefined) return this._style;
    if (!(style in STYLE_LETTERS)) throw new RangeError(`style is one of ${Object.keys(STYLE_LETTERS)}`);
    await this._do(`L ${STYLE_LETTERS[style]}`.trimEnd(), `lineStyle(${style})`);
    this._style = style;
  }

  // A round dot of diameter size (by default a little wider than the pen) in
  // the pen colour or the colour given, where the turtle stands: a polygon
  // filled by jumps around the spot, after which the turtle is back with its
  // pen as it was. Jumps make it refused in battle mode and beside another turtle.
  async _dot(size, ...color) {
    size ??= Math.max(this._penWidth + 4, 2 * this._penWidth);
    const call = `dot(${size})`;
    const rgb = color.length ? parseColor(color, this._colormode) : this._penColor;
    const here = await this._position();
    const fan = [...fanCommands(roundDot(here, size), rgb), jumpLine(here)];
    const lines = [...fan, `L ${STYLE_LETTERS[this._style]}`.trimEnd(), `K ${colorWords(this._penColor)}`,
                   ...(this._penDown ? ["P D"] : [])];
    const replies = await this._exchange(lines);
    const refused = replies.findIndex((reply) => !reply.ok);
    if (refused < 0) return;
    if (!replies[fan.length - 1].ok) {   // left beside another turtle
      await this._stepAway();
      await this._send(jumpLine(here));
    }
    await this._do(lines[refused], call, replies[refused]);
  }

  // Stamps text at the turtle in the pen colour: at most 127 characters of
  // the floor font's Latin-1 (others show as "?").
  async _write(text) {
    const flat = String(text).replace(/[\x00-\x1f]/g, " ");
    await this._do(`S ${hexText(flat, LABEL_BYTES, "latin1")}`, `write(${JSON.stringify(flat)})`);
  }

  // Erases this turtle's drawings; every other turtle's stay (V).
  async _clear() { await this._do("V", "clear()"); }

  // Erases the whole floor: every turtle's drawings (refused on a locked field).
  async _clearFloor() { await this._do("C F", "clearFloor()"); }

  async _reset() {
    await this._clear();
    await this._penup();
    await this._home();
    await this._penSetting(`K ${colorWords(SERVER_PEN)}`, "reset()");
    this._penColor = SERVER_PEN;
    await this._pensize(1);
    await this._lineStyle("lines");
    await this._pendown();
  }

  // Paints the floor for everybody (erasing every trail).
  async _bgcolor(...color) {
    await this._do(`H ${colorWords(parseColor(color, this._colormode))}`, "bgcolor()");
  }

  speed() {}
  hideturtle() { this._visible = false; }
  showturtle() { this._visible = true; }
  isvisible() { return this._visible; }

  // Quorvane's own commands.
  async _fire() { await this._do("X", "fire()"); }

  // {bearing, team} of the rank-th nearest other turtle (1 to 5), bearing
  // relative to the heading, left positive, with up to 20 degrees of noise;
  // null when there is no such turtle.
  async _radar(rank = 1) {
    if (![1, 2, 3, 4, 5].includes(rank)) throw new RangeError("radar rank is 1 to 5");
    const reply = await this._send(`Q R ${rank}`);
    if (!reply.ok) return null;
    const [bearing, team] = reply.numbers();
    return { bearing, team };
  }

  // {kind, team}: NOTHING, TURTLE, DRONE, OBSTACLE or WALL within range.
  async _rangeSensor() {
    const [kind, team] = await this._query("Q F");
    return { kind, team };
  }

  async _sensorRange(reach) {
    await this._do(`E ${number(reach)}`, `sensorRange(${reach})`);
    this._sensorRange = Number(reach);
  }

  // {left, front, right}: true where the way is blocked.
  async _proximity() {
    const [left, front, right] = (await this._query("Q W")).map(Boolean);
    return { left, front, right };
  }

  async _coins() { return (await this._query("Q O"))[0]; }
  async _coinsNear() { return (await this._query("Q C"))[0]; }
  async _buyCoins() { await this._do("O B", "buyCoins()"); }
  async _throwCoin() { await this._do("O X", "throwCoin()"); }
  async _dropCoin() { await this._do("O S", "dropCoin()"); }

  // Picks up the nearest coin within reach; true when there was one.
  async _pickCoin() {
    const before = await this._coins();
    await this._do("O", "pickCoin()");
    return (await this._coins()) > before;
  }

  async _launchDrone() { await this._do("D", "launchDrone()"); this._drones += 1; }
  async _launchRobot() { await this._do("R", "launchRobot()"); }

  async _layCard(card, x, y) {
    if (!(card >= 1 && card <= 53)) throw new RangeError("cards are 1 to 53");
    await this._do(`Z ${card} ${number(x)} ${number(y)}`, `layCard(${card}, ${x}, ${y})`);
  }

  async _removeCard(card) {
    if (!(card >= 1 && card <= 53)) throw new RangeError("cards are 1 to 53");
    await this._do(`Z -${card}`, `removeCard(${card})`);
  }

  async _clearCards() { await this._do("Z 0", "clearCards()"); }

  // Joins team 1 to 4, or resolves to the team (0: none).
  async _team(team) {
    if (team === undefined) return (await this._query("Q M"))[0];
    if (![1, 2, 3, 4].includes(team)) throw new RangeError("teams are 1 to 4");
    await this._do(`I ${team}`, `team(${team})`);
  }

  // Posts a line to the team's board: printable ASCII without ';', since a
  // ';' or newline would end the command and other bytes would vanish.
  async _post(text) {
    if (!/^[\x20-\x3a\x3c-\x7e]*$/.test(text)) {
      throw new RangeError("a team post is printable ASCII without ';'");
    }
    await this._do(`U ${text}`, `post(${JSON.stringify(text)})`);
  }

  // {time, text}: the team board's last post and its tick.
  async _board() {
    const text = (await this._send("Q B")).text;
    const blank = text.indexOf(" ");
    return { time: Number(text.slice(0, blank)), text: text.slice(blank + 1) };
  }

  // The events since the previous call, collected from every reply.
  async _events() {
    await this._send(".");
    const happened = this._events;
    this._events = 0;
    return happened;
  }

  async _tick() { return (await this._query("Q T"))[0]; }
  async _name(text) { await this._do(`N ${hexText(text)}`, `name(${JSON.stringify(text)})`); }
  async _battleMode(on = true) { await this._do(on ? "!" : "! -", `battleMode(${on})`); }
  async _alive() { return Boolean((await this._query("Q A"))[0]); }
  async _score() { return (await this._query("Q S"))[0]; }
  async _turtles() { return (await this._query("Q N"))[0]; }
  async _reportEvents(mask) { await this._do(`Y + ${mask | 0}`, `reportEvents(${mask})`); }
  async _ignoreEvents(mask) { await this._do(`Y - ${mask | 0}`, `ignoreEvents(${mask})`); }

  // One raw command line; resolves to its Reply, ERR or not.
  async _command(line) {
    if (/[;\n]/.test(line)) throw new RangeError("one command without ';' or newline");
    return this._send(line);
  }

  // Ends the connection; the turtle stays on the field as a zombie.
  close() {
    this._closedHere = true;
    this._conn.end("closed by this program");
  }
}

// The public methods: each runs _name after the calls made before it.
const METHODS = [
  "forward", "back", "left", "right", "goto", "setx", "sety", "setheading", "home", "circle",
  "position", "xcor", "ycor", "heading", "distance", "towards", "pendown", "penup", "pensize",
  "pencolor", "lineStyle", "dot", "write", "clear", "clearFloor", "reset", "bgcolor", "fire", "radar",
  "rangeSensor", "sensorRange", "proximity", "coins", "coinsNear", "buyCoins", "throwCoin",
  "dropCoin", "pickCoin", "launchDrone", "launchRobot", "layCard", "removeCard", "clearCards",
  "team", "post", "board", "events", "tick", "name", "battleMode", "alive", "score", "turtles",
  "reportEvents", "ignoreEvents", "command",
];
for (const method of METHODS) {
  const inner = Turtle.prototype["_" + method];
  Turtle.prototype[method] = function (...args) { return this._serial(() => inner.apply(this, args)); };
}
const ALIASES = {
  fd: "forward", bk: "back", backward: "back", lt: "left", rt: "right", setpos: "goto",
  setposition: "goto", seth: "setheading", pos: "position", pd: "pendown", down: "pendown",
  pu: "penup", up: "penup", width: "pensize", color: "pencolor", ht: "hideturtle",
  st: "showturtle",
};
for (const [alias, method] of Object.entries(ALIASES)) Turtle.prototype[alias] = Turtle.prototype[method];
