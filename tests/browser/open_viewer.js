// Opens the viewer page in headless Chromium (Debian's, found on PATH or
// named by CHROMIUM) through playwright-core, waits until the viewer script
// has filled the score boxes, saves a screenshot of the page and prints one
// JSON line: the score box texts, whether each shows its turtle picture, the
// result box, the page size and any script errors or three.js warnings. The
// test that starts the program reads it (tests/e2e/test_web_browser.py).
//
// Usage: node open_viewer.js URL SCREENSHOT.png [MIN_FILLED_BOXES]
'use strict';

const fs = require('fs');
const path = require('path');
const { chromium } = require('playwright-core');

const WAIT_MS = 20000;

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error('no chromium on PATH (set CHROMIUM)');
}

async function main() {
  const [url, screenshot, minFilledText] = process.argv.slice(2);
  const minFilled = Number(minFilledText || 1);
  const browser = await chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-quic',
      '--enable-unsafe-swiftshader', '--use-angle=swiftshader'],
    // playwright gives every launch a fresh profile of its own.
  });
  const errors = [];
  try {
    const page = await browser.newPage({ viewport: { width: 640, height: 640 } });
    page.on('pageerror', (error) => errors.push(String(error)));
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
      };
    });
    seen.errors = errors;
    process.stdout.write(JSON.stringify(seen) + '\n');
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  process.stderr.write(String(error && error.stack || error) + '\n');
  process.exit(1);
});
