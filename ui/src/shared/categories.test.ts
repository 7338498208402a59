import { FILE_CATEGORIES, allCategoriesTicked, extensionsForCategories, type FileTypes } from './categories';

const only = (...ids: string[]): FileTypes =>
  Object.fromEntries(FILE_CATEGORIES.map((c) => [c.id, ids.includes(c.id)])) as FileTypes;

describe('extensionsForCategories', () => {
  it('returns all 404 entries (383 distinct) in table order when every category is ticked', () => {
    const all = extensionsForCategories(allCategoriesTicked());
    expect(all).toHaveLength(404);
    expect(new Set(all).size).toBe(383);
    expect(all.slice(0, 3)).toEqual(['pdf', 'doc', 'docx']);
    expect(all.slice(-3)).toEqual(['crt', 'pem', 'der']);
  });

  it.each([
    ['document', 51],
    ['image', 56],
    ['video', 43],
    ['audio', 35],
    ['archive', 41],
    ['database', 30],
    ['executable', 37],
    ['email', 15],
    ['developer', 70],
    ['other', 26],
  ])('holds %s with %i extensions', (id, count) => {
    expect(extensionsForCategories(only(id))).toHaveLength(count);
  });

  it('concatenates ticked categories in table order, keeping extensions listed in both', () => {
    const result = extensionsForCategories(only('image', 'document'));
    expect(result).toEqual([...FILE_CATEGORIES[0]!.extensions, ...FILE_CATEGORIES[1]!.extensions]);
    expect(result.filter((ext) => ext === 'eps')).toHaveLength(2);
    expect(result[51]).toBe('jpg');
  });

  it('returns an empty list when nothing is ticked', () => {
    expect(extensionsForCategories(only())).toEqual([]);
  });

  it('lists exactly the documented extensions that stand in two categories', () => {
    const seen = new Map<string, number>();
    for (const ext of extensionsForCategories(allCategoriesTicked())) seen.set(ext, (seen.get(ext) ?? 0) + 1);
    const twice = [...seen]
      .filter(([, n]) => n > 1)
      .map(([ext]) => ext)
      .sort();
    expect(twice).toEqual(
      'arj cab cur dat dmg edb eps epub ics jar key m4p mp2 mpe nsf ogg pkg rpm ts vcf vhd'.split(' '),
    );
    expect([...seen.values()].every((n) => n <= 2)).toBe(true);
  });
});
