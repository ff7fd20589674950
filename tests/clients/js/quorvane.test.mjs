// The Node.js client against a fake server: what it sends, how it reads
// replies, why it says a command was refused, and how a connection ends.
import assert from "node:assert/strict";
import net from "node:net";
import { afterEach, describe, it } from "node:test";

import {
  Disconnected, DRONE, Events, Refused, Reply, Turtle, circleSteps, hexText, parseColor,
} from "../../../clients/js/quorvane.mjs";
import { OK, fakeServer, plainAnswers, scripted } from "./fake_server.mjs";

const cleanups = [];
afterEach(async () => {
  for (const cleanup of cleanups.splice(0).reverse()) await cleanup();
});

async function serve(answers = {}) {
  const server = await fakeServer(typeof answers === "function" ? answers : scripted(answers));
  cleanups.push(server.close);
  return server;
}

// answers: as scripted() takes them, or a handler of its own.
async function turtle(answers = {}, options = { home: false }) {
  const server = await serve(answers);
  const t = await Turtle.connect("127.0.0.1", server.port, options);
  cleanups.push(() => t.close());
  return { t, server };
}

async function refusal(promise) {
  const error = await promise.then(() => null, (e) => e);
  assert.ok(error instanceof Refused, `expected Refused, got ${error}`);
  return error;
}

describe("replies", () => {
  it("parse into text, status, tick and events", () => {
    const cases = [
      ["OK @ 40 0", "", true, 40, 0],
      ["ERR @ 7 18", "", false, 7, Events.COLLIDE_TURTLE | Events.COLLIDE_WALL],
      ["12.500000 -3.000000 OK @ 40 0", "12.500000 -3.000000", true, 40, 0],
      ["0  OK @ 3 256", "0 ", true, 3, Events.GOT_MSG],
    ];
    for (const [line, text, ok, tick, events] of cases) {
      const reply = new Reply(line);
      assert.deepEqual([reply.text, reply.ok, reply.tick, reply.events], [text, ok, tick, events], line);
    }
    for (const line of ["", "OK", "OK @ 1", "ok @ 1 0", "hello"]) {
      assert.throws(() => new Reply(line), /not a reply line/, line);
    }
  });

  it("colours in every form give components 0 to 1, and bad ones are refused", () => {
    assert.deepEqual(parseColor(["red"]), [1, 0, 0]);
    assert.deepEqual(parseColor(["#00ff00"]), [0, 1, 0]);
    assert.deepEqual(parseColor(["#f00"]), [1, 0, 0]);
    assert.deepEqual(parseColor([[0.5, 0.25, 0]]), [0.5, 0.25, 0]);
    assert.deepEqual(parseColor([255, 51, 0], 255), [1, 0.2, 0]);
    assert.deepEqual(parseColor(["Hot Pink"]), [1, 105 / 255, 180 / 255]);   // the list Python reads
    assert.deepEqual(parseColor(["red3"]), [205 / 255, 0, 0]);                // the whole database
    assert.deepEqual(parseColor(["grey100"]), [1, 1, 1]);
    assert.deepEqual(parseColor(["#ffff00008000"]), [1, 0, 0x8000 / 0xffff]);
    assert.deepEqual(parseColor(["green"]), [0, 128 / 255, 0]);               // as the toolkit reads it
    assert.throws(() => parseColor(["DebianRed"]), { name: "RangeError", message: "bad color string: DebianRed" });
    for (const [args, mode] of [[["nocolour"], 1], [["#12345"], 1], [[[1, 2]], 1], [[255, 0, 0], 1]]) {
      assert.throws(() => parseColor(args, mode), RangeError, JSON.stringify(args));
    }
  });

  it("texts are cut between characters", () => {
    assert.equal(hexText("x".repeat(200)), "78".repeat(127));
    assert.equal(hexText("é".repeat(64)), "c3a9".repeat(63));   // 128 bytes: one character less
  });
});

describe("commands", () => {
  it("each method sends its command, and calls not awaited still go in order", async () => {
    const { t, server } = await turtle();
    const calls = [t.forward(50), t.back(2.5), t.left(90), t.goto(10, -20), t.pensize(3),
                   t.pencolor("yellow"), t.pendown(), t.pencolor(0, 0, 1), t.write("Hi"),
                   t.write("café €"), t.name("Zoë"), t.team(3), t.post("meet at the wall"),
                   t.fire(), t.layCard(53, 10, 20), t.battleMode(false)];
    await Promise.all(calls);
    // Queries aside; a stamped text travels in the floor font's Latin-1, a name in UTF-8.
    assert.deepEqual(server.sent().filter((line) => !line.startsWith("Q ")), [
      "F 50", "B 2.5", "T L 90", "J 10 -20", "W 3", "K 1 1 0", "P D", "K 0 0 1", "P D",
      "S 4869", "S 636166e9203f", "N 5a6fc3ab", "I 3", "U meet at the wall", "X", "Z 53 10 20",
      "! -"]);
  });

  it("a dot is a fan of jumps around the turtle, which comes back with its pen", async () => {
    const { t, server } = await turtle({ "Q P": "50.000000 -20.000000 OK @ 1 0" });
    await t.pendown();
    await t.lineStyle("curve");
    const before = server.sent().length;
    await t.dot(20, "blue");
    const lines = server.sent().slice(before);
    assert.deepEqual(lines.slice(0, 4), ["Q P", "P U", "K 0 0 1", "L S"]);
    const corners = new Set(lines.slice(4, -4).filter((line) => line.startsWith("J")));
    assert.equal(corners.size, 18);
    for (const corner of corners) {
      const [x, y] = corner.split(" ").slice(1).map(Number);
      assert.ok(Math.abs(Math.hypot(x - 50, y + 20) - 10) <= 1e-3, corner);
    }
    assert.deepEqual(lines.slice(-4), ["J 50 -20", "L B", "K 1 0 0", "P D"]);
  });

  it("a circle closes around its centre, each step travelling with its turn", async () => {
    const { t, server } = await turtle();
    await t.circle(60);
    const lines = server.sent();
    const steps = circleSteps(60, 360);
    assert.equal(lines.length, 2 * steps + 1);
    let [x, y, heading] = [0, 0, 0];
    for (const line of lines) {
      const word = line.split(" ");
      if (word[0] === "T") {
        heading += Number(word[2]);
      } else {
        x += Number(word[1]) * Math.cos((heading * Math.PI) / 180);
        y += Number(word[1]) * Math.sin((heading * Math.PI) / 180);
        assert.ok(Math.abs(Math.hypot(x, y - 60) - 60) < 1e-9);
      }
    }
    assert.ok(Math.hypot(x, y) < 1e-9);
    assert.ok(Math.abs(heading - 360) < 1e-9);
  });

  it("queries resolve to their answers", async () => {
    const { t } = await turtle({
      "Q P": "12.500000 -3.000000 OK @ 9 0", "Q D": "-450.000000 OK @ 9 0",
      "Q R 2": "-12.345678 3 OK @ 9 0", "Q F": "2 0 OK @ 9 0", "Q W": "0 1 0 OK @ 9 0",
      "Q B": "37 hello  world OK @ 9 0",
    });
    assert.deepEqual(await t.position(), [12.5, -3]);
    assert.equal(await t.heading(), 270);
    assert.equal(await t.distance(15.5, 1), 5);
    assert.deepEqual(await t.radar(2), { bearing: -12.345678, team: 3 });
    assert.equal(await t.radar(3), null);
    assert.deepEqual(await t.rangeSensor(), { kind: DRONE, team: 0 });
    assert.deepEqual(await t.proximity(), { left: false, front: true, right: false });
    assert.deepEqual(await t.board(), { time: 37, text: "hello  world" });
  });

  it("texts that would break the framing never reach the server", async () => {
    const { t, server } = await turtle();
    for (const text of ["a;b", "two\nlines", "café"]) {
      await assert.rejects(t.post(text), RangeError);
    }
    await assert.rejects(t.command("F 1; F 2"), RangeError);
    await assert.rejects(t.forward(NaN), RangeError);
    assert.deepEqual(server.sent(), []);
  });

  it("events collect from every reply until asked for", async () => {
    const { t } = await turtle({ F: ["OK @ 2 1", "OK @ 3 256", OK], ".": "OK @ 4 32" });
    await t.forward(1);
    await t.forward(1);
    assert.equal(await t.events(), Events.GOT_HIT | Events.GOT_MSG | Events.COIN_NEAR);
    assert.equal(await t.events(), Events.COIN_NEAR);
  });
});

describe("refusals", () => {
  it("a blocked move says what blocked it while the server keeps it latched", async () => {
    const { t } = await turtle({ F: ["ERR @ 5 4", "ERR @ 6 0", OK, "ERR @ 8 0"] });
    const first = await refusal(t.forward(10));
    assert.equal(first.message, "forward(10) refused: blocked by a drone");
    assert.equal((await refusal(t.forward(10))).reason, "drone");
    await t.forward(10);
    assert.equal((await refusal(t.forward(10))).reason, "refused");
  });

  it("refusals without events are explained by asking the field", async () => {
    const battle = { "T E": "0.000000 0.000000 OK @ 1 0" };
    const cases = [
      [{ J: "ERR @ 1 0", ...battle }, (t) => t.goto(5, 5), "battle_mode"],
      [{ J: "ERR @ 1 0" }, (t) => t.goto(300, 0), "wall"],
      [{ X: "ERR @ 1 0", "Q S": "0 OK @ 1 0" }, (t) => t.fire(), "no_score"],
      [{ X: "ERR @ 1 0", "Q A": "0 OK @ 1 0" }, (t) => t.fire(), "dead"],
      [{ "O B": "ERR @ 1 0" }, (t) => t.buyCoins(), "bank_empty"],
      [{ R: "ERR @ 1 0" }, (t) => t.launchRobot(), "field_full"],
    ];
    for (const [answers, call, reason] of cases) {
      const { t } = await turtle(answers);
      assert.equal((await refusal(call(t))).reason, reason);
    }
  });
});

describe("connections", () => {
  it("a hit before the end means the turtle died; otherwise the operator ended it", async () => {
    const { t } = await turtle({ F: ["OK @ 5 1", null] });
    await t.forward(1);
    const died = await t.forward(1).catch((e) => e);
    assert.ok(died instanceof Disconnected);
    assert.equal(died.reason, "died");
    const { t: other } = await turtle({ F: null });
    assert.equal((await other.forward(1).catch((e) => e)).reason, "ended");
  });

  it("a connection closed at once, or not accepted", async () => {
    const server = await serve({ ".": null });
    const rejected = await Turtle.connect("127.0.0.1", server.port).catch((e) => e);
    assert.equal(rejected.reason, "rejected");
    const unused = net.createServer();
    await new Promise((r) => unused.listen(0, "127.0.0.1", r));
    const port = unused.address().port;
    await new Promise((r) => unused.close(r));
    const unreachable = await Turtle.connect("127.0.0.1", port).catch((e) => e);
    assert.equal(unreachable.reason, "unreachable");
  });

  it("a new turtle goes home, faces east and lowers its pen", async () => {
    const { t, server } = await turtle({ "Q P": "60.000000 -80.000000 OK @ 1 0" }, {});
    assert.deepEqual(server.sent(), ["T E", "Q R 1", "Q D", "Q P", "J 0 0", "P D"]);
    assert.equal(t.isdown(), true);
  });

  it("a call after close() says this program closed the connection", async () => {
    const { t } = await turtle();
    t.close();
    const error = await t.forward(1).catch((e) => e);
    assert.ok(error instanceof Disconnected);
    assert.match(error.message, /this program closed/);
  });

  it("host, port and names come from the environment", async () => {
    const server = await serve();
    const saved = { ...process.env };
    Object.assign(process.env, { QUORVANE_HOST: "127.0.0.1", QUORVANE_PORT: String(server.port),
                                 QUORVANE_NAME: "ann" });
    try {
      for (let i = 0; i < 2; i++) (await Turtle.connect(undefined, undefined, { home: false })).close();
    } finally {
      process.env = saved;
    }
    assert.deepEqual(server.received.map((lines) => lines[1]),
                     ["N " + Buffer.from("ann").toString("hex"), "N " + Buffer.from("ann-2").toString("hex")]);
  });
});

// The radar finds someone: this turtle is not alone on the field.
const NOT_ALONE = { "Q R 1": "35.000000 0 OK @ 1 0" };

describe("jumps", () => {
  it("with others, the sensor looks towards the target and all is set back", async () => {
    const { t, server } = await turtle({ ...NOT_ALONE, "Q D": "30.000000 OK @ 1 0",
                                         "Q P": "10.000000 0.000000 OK @ 1 0" });
    await t.sensorRange(50);
    await t.goto(10, 40);
    assert.deepEqual(server.sent().slice(1), ["Q R 1", "Q D", "Q P", "T L 60", "E 40", "Q F",
                                              "E 50", "T L -60", "J 10 40"]);
  });

  it("seen on the way, it looks closer from a hair beside the target", async () => {
    for (const [probe, free] of [["OK @ 1 0", true], ["ERR @ 1 2", false]]) {
      const { t, server } = await turtle({ ...NOT_ALONE, "Q F": "1 0 OK @ 1 0", "F 0": probe,
                                           "Q D": "90.000000 OK @ 1 0" });
      await t.pendown();
      const error = await t.goto(100, 0).then(() => null, (e) => e);
      const lines = server.sent();
      const look = lines.indexOf("F 0");
      assert.equal(lines[look - 2], "P U");
      const [x, y] = lines[look - 1].split(" ").slice(1).map(Number);
      assert.ok(Math.abs(Math.hypot(x - 100, y) - 1e-3) < 1e-9, lines[look - 1]);
      const back = ["J 0 0", "T E", "T L 90", "P D"];
      if (free) {
        assert.equal(error, null);
        assert.deepEqual(lines.slice(-5), [...back, "J 100 0"]);
      } else {
        assert.ok(error instanceof Refused);
        assert.equal(error.reason, "turtle");
        assert.deepEqual(lines.slice(-4), back);
        assert.ok(lines.slice(look).includes("F 30"), "it stepped away before going back");
      }
    }
  });
});

// Answers as a field in battle mode does: facing refused (answered with the
// position), turns clamped to 3 degrees and refused without score.
function battleField(score = 100) {
  let heading = 0;
  return (line) => {
    if (line === "T E") return "0.000000 0.000000 OK @ 1 0";
    if (line.startsWith("T L ")) {
      if (score < 1) return "ERR @ 1 0";
      heading += Math.max(-3, Math.min(3, Number(line.slice(4))));
      return OK;
    }
    if (line === "Q D") return `${heading.toFixed(6)} OK @ 1 0`;
    if (line === "Q S") return `${score} OK @ 1 0`;
    return plainAnswers(line);
  };
}

describe("battle turns", () => {
  it("setheading turns there in steps, the short way", async () => {
    for (const [to, heading, turns] of [[90, 90, 31], [-170, 190, 58], [2, 2, 1]]) {
      const { t, server } = await turtle(battleField());
      await t.setheading(to);
      assert.ok(Math.abs((await t.heading()) - heading) < 1e-5, `setheading(${to})`);
      assert.ok(server.sent().filter((line) => line.startsWith("T L")).length <= turns + 1);
    }
  });

  it("without score setheading is refused at once", async () => {
    const { t, server } = await turtle(battleField(0));
    assert.equal((await refusal(t.setheading(90))).reason, "no_score");
    assert.equal(server.sent().filter((line) => line.startsWith("T L")).length, 1);
  });
});
