// Moves to and fro until the connection ends; prints the reason.
import { Turtle } from "../../../clients/js/quorvane.mjs";

const t = await Turtle.connect();
console.log("ready");
const deadline = Date.now() + 20000;
try {
  while (Date.now() < deadline) {
    await t.forward(1);
    await t.back(1);
  }
  console.log("still connected");
} catch (error) {
  console.log(`${error.name} ${error.reason}`);
}
