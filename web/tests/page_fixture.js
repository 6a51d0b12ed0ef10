// The built page served and opened in one of the browser engines, with what a test does on it
// as a user would: open a picture, type into the boxes, export, read the message. Every action
// runs in the page itself, so that it is the same in each engine.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe } from 'node:test';
import { engines, launchBrowser } from './browser.js';
import { serve } from './static_server.js';

export const kSource = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const kBuild = process.env.RELIEFDXF_BUILD || path.join(kSource, 'build');
export const kFace = path.join(kSource, 'examples/face.bmp');
export const kSky = path.join(kSource, 'web/tests/fixtures/sky.png');

/// Runs `suite(engine)` as a group of tests for each engine of `only` (default all), skipped
/// with the reason where the engine is missing.
export function forEachEngine(suite, only = null) {
  for (const engine of engines()) {
    if (only && !only.includes(engine.name)) continue;
    const options = engine.missing ? { skip: `${engine.name} is missing: ${engine.missing}` } : {};
    describe(engine.name, options, () => suite(engine.name));
  }
}

/// A served page in a fresh browser of `engine`.
export async function openPage(engine, { locale = 'ru-RU', width, height } = {}) {
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'reliefdxf-downloads-'));
  const server = await serve(path.join(kBuild, 'web'));
  let browser;
  try {
    browser = await launchBrowser(engine, { downloads, locale, width, height });
  } catch (error) {
    await server.close();
    throw error;
  }
  const { tab } = browser;
  await tab.goto(server.url);
  const page = new Page(tab, server);
  await page.waitFor(() => window.reliefPage !== undefined);
  return Object.assign(page, {
    engine, server, downloads, profile: browser.profile,
    async close() {
      await browser.close();
      await server.close();
      fs.rmSync(downloads, { recursive: true, force: true });
    },
  });
}

class Page {
  constructor(tab, server) {
    this.tab = tab;
    this.server = server;
  }

  evaluate(fn, ...args) { return this.tab.evaluate(fn, ...args); }

  /// Waits until `fn(...args)` is true in the page.
  waitFor(fn, ...args) { return this.waitForWithin(15_000, fn, ...args); }

  waitForWithin(timeout, fn, ...args) {
    return this.tab.evaluate(async (source, args, timeout) => {
      // eslint-disable-next-line no-new-func
      const test = new Function(`return (${source})(...arguments)`);
      const started = performance.now();
      for (;;) {
        try {
          if (test(...args)) return;
        } catch {
          // Not there yet: the page may still be loading.
        }
        if (performance.now() - started > timeout) throw new Error(`not met within ${timeout} ms: ${source}`);
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
    }, String(fn), args, timeout);
  }

  /// Waits until the page has finished what it was doing.
  idle() { return this.waitFor(() => !window.reliefPage.busy); }

  /// Types `value` into the box `id` as a user replaces its text.
  fill(id, value) {
    return this.evaluate((id, value) => {
      const box = document.getElementById(id);
      box.focus();
      box.value = value;
      box.dispatchEvent(new Event('input', { bubbles: true }));
    }, id, value);
  }

  press(id, key) {
    return this.evaluate((id, key) => {
      document.getElementById(id).dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
    }, id, key);
  }

  click(id) {
    return this.evaluate((id) => document.getElementById(id).click(), id);
  }

  /// Ticks or clears a check box, or picks a radio button (with `true`).
  setChecked(id, checked) {
    return this.evaluate((id, checked) => {
      const box = document.getElementById(id);
      if (box.checked === checked) return;
      box.checked = checked;
      box.dispatchEvent(new Event('change', { bubbles: true }));
    }, id, checked);
  }

  /// Types into the boxes and picks the choices of `settings` (every one named by element id).
  async setControls(settings) {
    for (const [id, value] of Object.entries(settings)) {
      if (typeof value === 'boolean') await this.setChecked(id, value);
      else await this.fill(id, value);
    }
  }

  value(id) { return this.evaluate((id) => document.getElementById(id).value, id); }
  text(id) { return this.evaluate((id) => document.getElementById(id).textContent, id); }
  attribute(id, name) { return this.evaluate((id, name) => document.getElementById(id).getAttribute(name), id, name); }
  isChecked(id) { return this.evaluate((id) => document.getElementById(id).checked, id); }
  isDisabled(id) { return this.evaluate((id) => document.getElementById(id).disabled, id); }
  isOpen(id) { return this.evaluate((id) => document.getElementById(id).open, id); }

  /// Opens `file` (a path, or { name, bytes }) through "открыть" without waiting for it.
  async chooseFile(file) {
    const { name, bytes } = typeof file === 'string' ? { name: path.basename(file), bytes: fs.readFileSync(file) } : file;
    const url = this.server.offer(name, bytes);
    await this.evaluate(async (url, name) => {
      const blob = await (await fetch(url)).blob();
      const transfer = new DataTransfer();
      transfer.items.add(new File([blob], name, { type: '' }));
      const input = document.getElementById('OpenDialog1');
      input.files = transfer.files;
      input.dispatchEvent(new Event('change', { bubbles: true }));
    }, url, name);
  }

  /// Opens a picture through "открыть" and waits until its size is shown.
  async openPicture(file) {
    const before = await this.evaluate(() => window.reliefPage.openCount);
    await this.chooseFile(file);
    await this.waitForWithin(120_000, (count) => window.reliefPage.openCount > count && !window.reliefPage.busy, before);
  }

  /// The text of the message box once it opens, closing it.
  async messageText() {
    await this.waitFor(() => document.getElementById('MessageDialog').open);
    const text = await this.text('MessageText');
    await this.click('MessageOk');
    await this.waitFor(() => !document.getElementById('MessageDialog').open);
    return text;
  }

  /// Presses "Экспорт" and returns the downloaded drawing's name and bytes.
  async exportDownload(timeout = 60_000) {
    await this.evaluate(() => { window.reliefPage.lastExport = null; });
    await this.click('Button1');
    const download = await this.nextDownload(timeout);
    const bytes = fs.readFileSync(download.path);
    fs.rmSync(path.dirname(download.path), { recursive: true, force: true });
    return { name: download.name, bytes };
  }

  /// The download of the export just started, once it is complete on disk.
  async nextDownload(timeout = 60_000) {
    await this.waitForWithin(timeout, () => !window.reliefPage.busy);
    const expected = await this.evaluate(() => {
      const written = window.reliefPage.lastExport;
      window.reliefPage.lastExport = null;
      return written && { name: written.name, bytes: written.bytes };
    });
    if (!expected) throw new Error('the export wrote nothing');
    return this.tab.nextDownload(timeout, expected);
  }

  /// Moves the pointer to (x, y) of the element `id`, in its own pixels.
  hover(id, x, y) {
    return this.evaluate((id, x, y) => {
      const element = document.getElementById(id);
      const box = element.getBoundingClientRect();
      element.dispatchEvent(new PointerEvent('pointermove', { clientX: box.left + x, clientY: box.top + y, bubbles: true }));
    }, id, x, y);
  }

  /// The uncaught errors of the page, and the requests it made outside its own origin (where
  /// the engine's client tells them).
  async faults() {
    const origin = new URL(this.server.url).origin;
    const errors = await this.evaluate(() => window.reliefPage.errors);
    const requests = this.tab.requests ??
      await this.evaluate(() => performance.getEntriesByType('resource').map((entry) => entry.name));
    const elsewhere = requests.filter((url) => !url.startsWith(origin) && !url.startsWith('blob:') && !url.startsWith('data:'));
    return { errors, elsewhere };
  }

  screenshot(file) { return this.tab.screenshot(file); }
}
