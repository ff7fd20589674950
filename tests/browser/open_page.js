// Opens a page that needs no server (a file:// address, such as a
// tournament's standings.html) in headless Chromium through playwright-core,
// saves a screenshot of the whole page, and prints one JSON line: for each
// element the selectors given match, where it stands on the page and its
// stroke and fill colours as drawn, and any script errors. The test that
// wrote the page reads it (tests/e2e/test_tournament.py).
//
// Usage: CHROMIUM=/path/to/chromium node open_page.js URL SCREENSHOT.png SELECTOR...
'use strict';

const { chromium } = require('playwright-core');

async function main() {
  const [url, screenshot, ...selectors] = process.argv.slice(2);
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM,
    headless: true,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-quic'],
  });
  const errors = [];
  try {
    const page = await browser.newPage({ viewport: { width: 1000, height: 800 } });
    page.on('pageerror', (error) => errors.push(String(error)));
    await page.goto(url);
    await page.screenshot({ path: screenshot, fullPage: true });
    const found = {};
    for (const selector of selectors) {
      found[selector] = await page.$$eval(selector, (elements) => elements.map((e) => {
        const box = e.getBoundingClientRect();
        const style = getComputedStyle(e);
        return {
          box: [box.left + window.scrollX, box.top + window.scrollY, box.width, box.height],
          stroke: style.stroke, fill: style.backgroundColor, text: e.textContent,
        };
      }));
    }
    process.stdout.write(JSON.stringify({ found, errors }) + '\n');
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  process.stderr.write(String(error && error.stack || error) + '\n');
  process.exit(1);
});
