// Debian's Chromium, headless, through playwright-core: found on PATH or
// named by CHROMIUM, with the flags every browser test here needs. Shared by
// open_viewer.js and open_teach.js.
'use strict';

const fs = require('fs');
const path = require('path');
const { chromium } = require('playwright-core');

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

// playwright gives every launch a fresh profile of its own.
function launchChromium() {
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-quic',
      '--enable-unsafe-swiftshader', '--use-angle=swiftshader'],
  });
}

module.exports = { launchChromium };
