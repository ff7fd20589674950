// Opens a program's own viewer page (/play/SECRET/) in headless Chromium and
// uses it as a person would: once the field is drawn, each step clicks with a
// mouse button at a point of the page, drags with the left button from one
// point to another, or presses a key, with a pause after each; then prints one JSON line with any script errors and the events the
// page posted, as the server answered them.
//
// Usage: node click_page.js URL '[{"click": [x, y], "button": "left"}, {"drag": [[x, y], [x, y]]},
//                                  {"key": "space"}, ...]'
'use strict';

const { launchChromium } = require('./chromium.js');

const VIEWPORT = 640;
const WAIT_MS = 20000;
const PAUSE_MS = 150;
const DRAG_MOVES = 10;

async function main() {
  const [url, stepsJson] = process.argv.slice(2);
  const steps = JSON.parse(stepsJson);
  const browser = await launchChromium();
  const errors = [];
  const posted = [];
  try {
    const page = await browser.newPage({ viewport: { width: VIEWPORT, height: VIEWPORT } });
    page.on('pageerror', (error) => errors.push(String(error)));
    page.on('response', (response) => {
      if (response.request().method() === 'POST')
        posted.push([response.request().postData(), response.status()]);
    });
    await page.goto(url);
    await page.waitForFunction(() => document.querySelector('canvas'), null, { timeout: WAIT_MS });
    await page.waitForTimeout(1000);   // the first polls: the camera is straight down
    for (const step of steps) {
      if (step.click) {
        await page.mouse.click(step.click[0], step.click[1], { button: step.button || 'left' });
      } else if (step.drag) {
        const [from, to] = step.drag;
        await page.mouse.move(from[0], from[1]);
        await page.mouse.down();
        await page.mouse.move(to[0], to[1], { steps: DRAG_MOVES });
        await page.mouse.up();
      } else if (step.key) {
        await page.keyboard.press(step.key);
      }
      await page.waitForTimeout(PAUSE_MS);
    }
    await page.waitForTimeout(500);
    process.stdout.write(JSON.stringify({ errors, posted }) + '\n');
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  process.stderr.write(String(error && error.stack || error) + '\n');
  process.exit(1);
});
