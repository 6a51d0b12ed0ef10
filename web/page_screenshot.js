// Retakes the page's pictures in docs/: the built page in one of the browser engines with
// examples/face.bmp opened in the relief view at max depth 10, as docs/page.md shows it.
//
//   node web/page_screenshot.js [chromium|firefox|webkit] [OUTPUT.png]
import path from 'node:path';
import { kFace, kSource, openPage } from './tests/page_fixture.js';

const engine = process.argv[2] || 'chromium';
const output = process.argv[3] ||
  path.join(kSource, engine === 'chromium' ? 'docs/page.png' : `docs/page-${engine}.png`);
const page = await openPage(engine, { width: 1000, height: 640 });
try {
  await page.openPicture(kFace);
  await page.fill('Edit2', '10');
  await page.setChecked('ReliefViewButton', true);
  await page.waitFor(() => document.getElementById('ReliefFigures').textContent.includes('экспорт: 1203 LINE'));
  await page.waitFor(() => window.reliefPage.settingsDrawn === window.reliefPage.settingsShown);
  await new Promise((resolve) => setTimeout(resolve, 300));
  await page.screenshot(output);
  console.log(output);
} finally {
  await page.close();
}
