// Numbers are typed and shown with the decimal separator of the browser's language, as the
// window follows the system's locale.
export function decimalSeparator(language = navigator.language) {
  const part = new Intl.NumberFormat(language).formatToParts(0.5).find((p) => p.type === 'decimal');
  return part ? part.value : '.';
}
