// Opens the viewer page in headless Chromium (Debian's, found on PATH or
// named by CHROMIUM: chromium.js) through playwright-core, waits until the
// viewer script has filled the score boxes, saves a screenshot of the page, goes through
// the steps it is given, if any, and prints one JSON line: the score box
// texts, whether each shows its turtle picture, the result box, the page
// size, what each step found, how the documents the viewer polls were asked
// for and answered, and any script errors or three.js warnings. The
// test that starts the program reads it (tests/e2e/test_web_browser.py).
//
// Usage: node open_viewer.js URL SCREENSHOT.png [MIN_FILLED_BOXES [STEPS]]
// (QUORVANE_VIEWPORT=WIDTHxHEIGHT: the page's size, 640x640 unless set)
// STEPS is a JSON list of steps, in order:
//   {"ready": true}   print {"ready":true} and wait for a line on stdin
//   {"until": {"at": [x, y], "rgb": [r, g, b]}}  wait (at most 10 s) until
//                     the canvas pixel at x, y is that colour (each channel
//                     within 40); finds the milliseconds it took, or null
//   {"drag": [x1, y1, x2, y2]}  drag the mouse with the left button
//   {"key": "t"}      press a key
//   {"shot": "FILE.png"}  let the drawing settle, then a screenshot
//   {"text": "#id"}   wait (at most 10 s) for the element, then finds its text
//   {"match": ["#id", "REGEX"]}  wait (at most 10 s) until the element's text
//                     matches, then finds it
//   {"click": "#id"}  click the element
//   {"seek": N}       move the replay's slider to frame N, as a drag would
//   {"select": ["#id", "VALUE"]}  choose the option of a select
//   {"frames": MS}    the replay's frames a second over MS milliseconds, from
//                     the frame its time line shows
'use strict';

const { launchChromium } = require('./chromium.js');

const WAIT_MS = 20000;
const UNTIL_MS = 10000;
const UNTIL_STEP_MS = 25;
const COLOUR_TOLERANCE = 40;
const SETTLE_MS = 700;
const DRAG_MOVES = 10;

// One line of standard input.
function stdinLine() {
  return new Promise((resolve) => {
    let text = '';
    const take = (chunk) => {
      text += chunk;
      if (!text.includes('\n')) return;
      process.stdin.off('data', take);
      process.stdin.pause();
      resolve(text.split('\n')[0]);
    };
    process.stdin.setEncoding('utf8');
    process.stdin.on('data', take);
    process.stdin.resume();
  });
}

// The canvas pixel at x, y as [r, g, b] (the viewer keeps its drawing buffer).
function canvasPixel(page, x, y) {
  return page.evaluate(([px, py]) => {
    const canvas = document.querySelector('canvas');
    const probe = document.createElement('canvas');
    probe.width = canvas.width;
    probe.height = canvas.height;
    const context = probe.getContext('2d');
    context.drawImage(canvas, 0, 0);
    return Array.from(context.getImageData(px, py, 1, 1).data.slice(0, 3));
  }, [x, y]);
}

async function until(page, { at, rgb }) {
  const start = Date.now();
  while (Date.now() - start < UNTIL_MS) {
    const seen = await canvasPixel(page, at[0], at[1]);
    if (seen.every((v, k) => Math.abs(v - rgb[k]) <= COLOUR_TOLERANCE)) return Date.now() - start;
    await page.waitForTimeout(UNTIL_STEP_MS);
  }
  return null;
}

async function runStep(page, step) {
  if (step.ready) {
    process.stdout.write(JSON.stringify({ ready: true }) + '\n');
    await stdinLine();
    return true;
  }
  if (step.until) return until(page, step.until);
  if (step.drag) {
    const [x1, y1, x2, y2] = step.drag;
    await page.mouse.move(x1, y1);
    await page.mouse.down();
    await page.mouse.move(x2, y2, { steps: DRAG_MOVES });
    await page.mouse.up();
    return true;
  }
  if (step.key) {
    await page.keyboard.press(step.key);
    return true;
  }
  if (step.text) {
    const element = await page.waitForSelector(step.text, { timeout: UNTIL_MS });
    return element.textContent();
  }
  if (step.match) {
    const [selector, pattern] = step.match;
    await page.waitForFunction(([sel, re]) => {
      const element = document.querySelector(sel);
      return element && new RegExp(re).test(element.textContent);
    }, [selector, pattern], { timeout: UNTIL_MS });
    return page.$eval(selector, (element) => element.textContent);
  }
  if (step.click) {
    await page.click(step.click);
    return true;
  }
  if (step.seek) {
    await page.$eval('#replay-seek', (slider, frame) => {
      slider.value = String(frame);
      slider.dispatchEvent(new Event('input'));
      slider.dispatchEvent(new Event('change'));
    }, step.seek);
    return true;
  }
  if (step.select) {
    await page.selectOption(step.select[0], step.select[1]);
    return true;
  }
  if (step.frames) {
    const frame = () => page.$eval('#timeline-text', (e) => Number(/frame (\d+) of/.exec(e.textContent)[1]));
    const [f0, t0] = [await frame(), Date.now()];
    await page.waitForTimeout(step.frames);
    const [f1, t1] = [await frame(), Date.now()];
    return (f1 - f0) / ((t1 - t0) / 1000);
  }
  if (step.shot) {
    await page.waitForTimeout(SETTLE_MS);
    await page.screenshot({ path: step.shot });
    return step.shot;
  }
  throw new Error('unknown step ' + JSON.stringify(step));
}

async function main() {
  const [url, screenshot, minFilledText, stepsText] = process.argv.slice(2);
  const minFilled = Number(minFilledText || 1);
  const steps = JSON.parse(stepsText || '[]');
  const browser = await launchChromium();
  const errors = [];
  try {
    // A phone's screen, or the square of most tests.
    const [width, height] = (process.env.QUORVANE_VIEWPORT || '640x640').split('x').map(Number);
    const page = await browser.newPage({ viewport: { width, height } });
    page.on('pageerror', (error) => errors.push(String(error)));
    // Per document the viewer polls (the last segment of its path): the
    // responses, those to a request with If-None-Match, and the 304s.
    const documents = {};
    page.on('response', (response) => {
      const address = new URL(response.url());
      // The fine floor is a document of its own: floor?scale=4.
      const name = address.pathname.split('/').pop() + address.search;
      if (!['turtle', 'wall', 'coin', 'card', 'camera', 'floor', 'floor?scale=4'].includes(name)) return;
      const counts = documents[name] || (documents[name] = { responses: 0, conditional: 0, notModified: 0 });
      counts.responses++;
      if (response.request().headers()['if-none-match']) counts.conditional++;
      if (response.status() === 304) counts.notModified++;
    });
    // Errors, and the warnings three.js gives when it is used wrongly.
    page.on('console', (message) => {
      if (message.type() === 'error' || (message.type() === 'warning' && message.text().startsWith('THREE.')))
        errors.push(message.text());
    });
    await page.goto(url);
    // A score box's own text: the last box also holds the result box.
    await page.evaluate(() => {
      window.boxText = (i) => {
        const box = document.getElementById('score' + i);
        if (!box) return '';
        const copy = box.cloneNode(true);
        const result = copy.querySelector('#result');
        if (result) result.remove();
        return copy.textContent.trim();
      };
    });
    await page.waitForFunction((n) => {
      let filled = 0;
      for (let i = 0; i < 30; i++) if (boxText(i) !== '') filled++;
      return filled >= n && document.querySelector('canvas') !== null;
    }, minFilled, { timeout: WAIT_MS });
    // Let the turtles settle after their first ease-in and the textures arrive.
    await page.waitForTimeout(1500);
    await page.screenshot({ path: screenshot });
    const seen = await page.evaluate(() => {
      const boxes = [];
      const icons = [];
      for (let i = 0; i < 30; i++) {
        boxes.push(window.boxText(i));
        const icon = document.getElementById('score' + i).querySelector('img');
        icons.push(Boolean(icon && icon.complete && icon.naturalWidth === 64 &&
          getComputedStyle(icon).display !== 'none'));
      }
      const canvas = document.querySelector('canvas');
      return {
        boxes,
        icons,
        result: document.getElementById('result').textContent,
        width: window.innerWidth,
        height: window.innerHeight,
        canvas: canvas ? [canvas.clientWidth, canvas.clientHeight] : null,
        // Top and bottom of the canvas and of a replay's time line, if any.
        layout: Object.fromEntries(['canvas', '#timeline'].map((selector) => {
          const element = document.querySelector(selector);
          const box = element && element.getBoundingClientRect();
          return [selector, box ? [box.top, box.bottom] : null];
        })),
      };
    });
    seen.steps = [];
    for (const step of steps) seen.steps.push(await runStep(page, step));
    seen.documents = documents;
    seen.errors = errors;
    process.stdout.write(JSON.stringify(seen) + '\n');
  } finally {
    await browser.close();
  }
}

// Standard input, once read, would keep the process waiting for its end.
main().then(() => process.exit(0), (error) => {
  process.stderr.write(String(error && error.stack || error) + '\n');
  process.exit(1);
});
