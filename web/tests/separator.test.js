// The decimal separator from the browser's languages: whatever tag a browser passes on (WebKit
// passes the C locale on as "c" or "c.utf-8", which Intl refuses), the page gets one.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { decimalSeparator } from '../client/separator.js';

const kCases = [
  { languages: ['ru-RU', 'ru'], separator: ',' },
  { languages: ['en-US'], separator: '.' },
  { languages: ['de'], separator: ',' },
  { languages: ['C'], separator: '.' },
  { languages: ['c.utf-8'], separator: '.' },
  { languages: ['POSIX'], separator: '.' },
  { languages: ['ru_RU.UTF-8'], separator: ',' },
  { languages: ['de_DE@euro'], separator: ',' },
  { languages: ['', 'not a tag', 'fr-FR'], separator: ',' },
  { languages: [], separator: '.' },
];

for (const { languages, separator } of kCases) {
  test(`${JSON.stringify(languages)} gives "${separator}"`, () => {
    assert.equal(decimalSeparator(languages), separator);
  });
}
