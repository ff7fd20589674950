// Drives the teacher page (/teach) in headless Chromium as a teacher would:
// gives a wrong token, then the right one, waits for the class list to name
// the student, presses that student's Kick button, and prints one JSON line:
// what the page said to the wrong token, the names it listed, what it said
// to the kick, every address the page asked for (none may carry the token)
// and any script errors. The test that starts the program reads it
// (tests/e2e/test_teacher.py).
//
// Usage: node open_teach.js URL TOKEN NAME
'use strict';

const { launchChromium } = require('./chromium.js');

const WAIT_MS = 15000;

async function main() {
  const [url, token, name] = process.argv.slice(2);
  const browser = await launchChromium();
  const errors = [];
  const asked = [];
  try {
    const page = await browser.newPage();
    page.on('pageerror', (error) => errors.push(String(error)));
    page.on('request', (request) => asked.push(request.url()));
    await page.goto(url);
    const login = async (text) => {
      await page.fill('#token', text);
      await page.click('#login button');
    };
    await login('not-the-token');
    await page.waitForFunction(() => document.getElementById('status').textContent !== '', null, { timeout: WAIT_MS });
    const wrong = await page.textContent('#status');
    const hiddenAfterWrong = await page.isHidden('#controls');
    await login(token);
    const row = page.locator('#clients tr', { hasText: name });
    await row.waitFor({ timeout: WAIT_MS });
    const listed = await page.locator('#clients tr td:nth-child(3)').allTextContents();
    await row.getByRole('button', { name: 'Kick', exact: true }).click();
    await page.waitForFunction(() => /kicked/.test(document.getElementById('status').textContent), null,
      { timeout: WAIT_MS });
    const kicked = await page.textContent('#status');
    console.log(JSON.stringify({ wrong, hiddenAfterWrong, listed, kicked, asked, errors }));
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.log(JSON.stringify({ failed: String(error) }));
  process.exit(1);
});
