// Numbers are typed and shown with the decimal separator of the browser's language, as the
// window follows the system's locale.

/// The decimal separator of the first of `languages` the browser knows; a point for none (the
/// C locale's, which WebKit passes on as "c" or "c.utf-8" and Intl refuses).
export function decimalSeparator(languages = navigator.languages?.length ? navigator.languages : [navigator.language]) {
  const key = languages.join(' ');
  if (!known.has(key)) known.set(key, separatorOf(languages));
  return known.get(key);
}

// Asked at every change of a box: the answer is kept for each list of languages.
const known = new Map();

function separatorOf(languages) {
  for (const tag of languages) {
    const locale = bcp47(tag);
    if (!locale) continue;
    const part = new Intl.NumberFormat(locale).formatToParts(0.5).find((p) => p.type === 'decimal');
    if (part) return part.value;
  }
  return '.';
}

/// The tag in the form Intl takes (a POSIX one such as "ru_RU.UTF-8" made "ru-RU"), or null
/// when Intl refuses it or the browser has no data for it.
function bcp47(tag) {
  if (typeof tag !== 'string') return null;
  const posix = tag.replace(/[.@].*$/, '').replace(/_/g, '-');
  for (const candidate of [tag, posix]) {
    try {
      const [locale] = Intl.getCanonicalLocales(candidate);
      if (locale && Intl.NumberFormat.supportedLocalesOf([locale]).length) return locale;
    } catch {
      // Not a language tag at all: try the next form.
    }
  }
  return null;
}
