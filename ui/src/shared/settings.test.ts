import { protectedFoldersExample, recycleBinName, withoutScheme } from './settings';

describe('platform texts', () => {
  it.each([
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Edg/120.0', 'Recycle Bin'],
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15', 'Trash'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15', 'Trash'],
  ])('names the bin for %s', (userAgent, name) => {
    expect(recycleBinName(userAgent)).toBe(name);
  });

  it.each([
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Edg/120.0', 'C:\\Windows'],
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)', '/root or /lost+found'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15', '/System'],
  ])('names protected system folders for %s', (userAgent, folders) => {
    expect(protectedFoldersExample(userAgent)).toBe(folders);
  });

  it('shows an address without its scheme', () => {
    expect(withoutScheme('https://blog.corvane.example/')).toBe('blog.corvane.example');
  });
});
