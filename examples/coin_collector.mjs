// A coin collector: it sweeps the field in lanes, jumping from point to
// point, and picks up every coin that comes within reach (20). A turtle
// sees no coin from afar; the lanes are close enough that every spot of the
// field comes within reach of one of their points. For turtle graphics mode
// (jumps are not allowed in battle mode) on a field without other turtles
// in the lanes. It sweeps until the connection ends.
//
//   QUORVANE_NAME=collector node examples/coin_collector.mjs
import { Disconnected, Refused, Turtle } from "../clients/js/quorvane.mjs";

const LANE = 30;    // between lanes: a coin is at most 15 from one
const STEP = 10;    // between points along a lane
const EDGE = 240;

async function sweep(t) {
  let eastwards = true;
  for (let y = -EDGE + 10; y <= EDGE - 10; y += LANE) {
    for (let i = 0; i <= (2 * EDGE) / STEP; i++) {
      const x = eastwards ? -EDGE + i * STEP : EDGE - i * STEP;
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
