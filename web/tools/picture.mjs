// The README's picture of the page: rustik's box with its translation and
// abctally's chart of a file on the page's screen, in headless chromium.
//   node web/tools/picture.mjs SITE_DIR CHART_FILE OUT.png
import { readFileSync } from 'node:fs';
import { basename } from 'node:path';
import { serve, launch } from '../tests/harness.mjs';

const [site, chart_file, out] = process.argv.slice(2);
if (!site || !chart_file || !out) {
  console.error('usage: picture.mjs SITE_DIR CHART_FILE OUT.png');
  process.exit(2);
}
const server = await serve(site);
const browser = await launch();
try {
  const page = await browser.newPage({ viewport: { width: 1000, height: 1200 } });
  await page.goto(server.url);
  await page.evaluate(() => window.dostext.ready);
  await page.locator('#abctally-file').setInputFiles({ name: basename(chart_file), mimeType: 'text/plain', buffer: readFileSync(chart_file) });
  await page.waitForFunction(() => /^exit code/.test(document.getElementById('abctally-exit').textContent));
  await page.waitForFunction(() => /^exit code/.test(document.getElementById('rustik-exit').textContent));
  // From the top of the page to the end of abctally's part.
  const end = await page.locator('#abctally').evaluate((e) => e.getBoundingClientRect().bottom + window.scrollY);
  await page.screenshot({ path: out, fullPage: true, clip: { x: 0, y: 0, width: 1000, height: Math.ceil(end) } });
  console.log(`pictures: ${out}`);
} finally {
  await browser.close();
  server.stop();
}
