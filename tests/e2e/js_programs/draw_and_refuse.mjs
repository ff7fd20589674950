// A blue square of width 3 and a yellow dot 20 across at (150, -100), then a
// move into another turtle and a jump onto it; prints what happened as one
// JSON line.
import { Refused, Turtle } from "../../../clients/js/quorvane.mjs";

const t = await Turtle.connect();
const start = await t.position();
await t.pensize(3);
await t.pencolor("blue");
for (let i = 0; i < 4; i++) {
  t.forward(100);   // not awaited: the calls still go one by one
  t.left(90);
}
await t.penup();
await t.goto(150, -100);
await t.dot(20, "yellow");
const other = await Turtle.connect();
await other.penup();
await other.goto(-130, 0);
await t.goto(-100, 0);
await t.setheading(180);
const reasons = [];
for (const attempt of [() => t.forward(20), () => t.forward(20), () => t.goto(-130, 0)]) {
  await attempt().catch((e) => reasons.push(e instanceof Refused ? e.reason : String(e)));
}
console.log(JSON.stringify({ start, reasons, end: await t.position() }));
t.close();
other.close();
