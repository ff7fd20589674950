// A coin collector: it sweeps the field in lanes, jumping from point to
// point, and picks up every coin that comes within reach (20). A turtle
// sees no coin from afar: the points are the middles of squares of 26 that
// cover the field as far as coins go (246 from the middle), and no spot of a
// square is more than 18.4 from its middle. For turtle graphics mode
// (jumps are not allowed in battle mode) on a field without other turtles
// in the lanes. It sweeps until the connection ends.
//
//   QUORVANE_NAME=collector node examples/coin_collector.mjs
import { Disconnected, Refused, Turtle } from "../clients/js/quorvane.mjs";

const GRID = 26;
const FIRST = -234;
const POINTS = 19;

async function sweep(t) {
  let eastwards = true;
  for (let row = 0; row < POINTS; row++) {
    const y = FIRST + row * GRID;
    for (let i = 0; i < POINTS; i++) {
      const x = FIRST + (eastwards ? i : POINTS - 1 - i) * GRID;
      try {
        await t.goto(x, y);
      } catch (error) {
        if (error instanceof Refused) continue;   // another turtle touches this one
        throw error;
      }
      if ((await t.coinsNear()) > 0) while (await t.pickCoin());
    }
    eastwards = !eastwards;
  }
}

const t = await Turtle.connect(undefined, undefined, { home: false });
await t.penup();
try {
  for (;;) {
    await sweep(t);
    console.log(`collector: ${await t.coins()} coins carried`);
  }
} catch (error) {
  if (!(error instanceof Disconnected)) throw error;
  console.log(`collector: ${error.message}`);
}
