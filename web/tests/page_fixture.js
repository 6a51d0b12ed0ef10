// The built page served and opened in headless Chromium, with what a test does on it as a user
// would: open a picture, type into the boxes, export, read the message.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchBrowser } from './browser.js';
import { serve } from './static_server.js';

export const kSource = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const kBuild = process.env.RELIEFDXF_BUILD || path.join(kSource, 'build');
export const kFace = path.join(kSource, 'examples/face.bmp');
export const kSky = path.join(kSource, 'web/tests/fixtures/sky.png');

/// A served page in a fresh browser; every request it makes is kept in `requests`.
export async function openPage({ locale = 'ru-RU' } = {}) {
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'reliefdxf-downloads-'));
  const server = await serve(path.join(kBuild, 'web'));
  const browser = await launchBrowser({ downloads, locale });
  const page = browser.context.pages()[0] || await browser.context.newPage();
  page.setDefaultTimeout(15_000);
  const requests = [];
  browser.context.on('request', (request) => requests.push(request.url()));
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(server.url);
  return {
    page, server, requests, errors, downloads, context: browser.context,
    async close() {
      await browser.close();
      await server.close();
      fs.rmSync(downloads, { recursive: true, force: true });
    },
  };
}

/// Opens a picture through "открыть" and waits until its size is shown.
export async function openPicture(page, file) {
  const before = await page.evaluate(() => window.reliefPage?.openCount ?? 0);
  await page.setInputFiles('#OpenDialog1', file);
  await page.waitForFunction((count) => window.reliefPage.openCount > count && !window.reliefPage.busy, before);
}

/// Types into the boxes and picks the choices of `settings` (every one named by element id).
export async function setControls(page, settings) {
  for (const [id, value] of Object.entries(settings)) {
    if (typeof value === 'boolean') await page.setChecked(`#${id}`, value);
    else await page.fill(`#${id}`, value);
  }
}

/// Presses "Экспорт" and returns the downloaded drawing's name and bytes.
export async function exportDownload(page) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#Button1')]);
  const bytes = fs.readFileSync(await download.path());
  await page.waitForFunction(() => !window.reliefPage.busy);
  return { name: download.suggestedFilename(), bytes };
}

/// The text of the message box once it opens, closing it.
export async function messageText(page) {
  await page.waitForSelector('#MessageDialog[open]');
  const text = await page.textContent('#MessageText');
  await page.click('#MessageOk');
  return text;
}
