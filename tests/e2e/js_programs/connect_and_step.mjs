// Connects (exit 3 when it cannot, printing the reason, the cause and the
// message on stderr); with the argument "step", prints "ready", waits for a
// line on stdin, takes one step and prints "done" (exit 4 when the step
// fails, printing why).
import { createInterface } from "node:readline";
import { Turtle } from "../../../clients/js/quorvane.mjs";

let t;
try {
  t = await Turtle.connect(undefined, undefined, { home: false });
} catch (error) {
  console.error(`${error.reason} ${error.cause}: ${error.message}`);
  process.exit(3);
}
if (process.argv[2] === "step") {
  console.log("ready");
  const lines = createInterface({ input: process.stdin });
  await new Promise((resolve) => lines.once("line", resolve));
  lines.close();
  try {
    await t.forward(1);
  } catch (error) {
    console.error(`${error.reason}: ${error.message}`);
    process.exit(4);
  }
  console.log("done");
}
t.close();
