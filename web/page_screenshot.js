// Retakes docs/page.png: the built page in headless Chromium with examples/face.bmp opened in
// the relief view at max depth 10, as the README shows it.
//
//   node web/page_screenshot.js [OUTPUT.png]
import path from 'node:path';
import { kFace, kSource, openPage, openPicture } from './tests/page_fixture.js';

const output = process.argv[2] || path.join(kSource, 'docs/page.png');
const session = await openPage();
try {
  const { page } = session;
  await page.setViewportSize({ width: 1000, height: 640 });
  await openPicture(page, kFace);
  await page.fill('#Edit2', '10');
  await page.check('#ReliefViewButton');
  await page.waitForFunction(() => document.getElementById('ReliefFigures').textContent.includes('экспорт: 1203 LINE'));
  await page.waitForTimeout(300);
  await page.screenshot({ path: output });
  console.log(output);
} finally {
  await session.close();
}
