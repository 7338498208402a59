// jsdom has no IntersectionObserver. This one never fires by itself: a test
// brings elements into view with `scrollIntoView` (all watched ones by default).
type Callback = IntersectionObserverCallback;

export class FakeIntersectionObserver implements IntersectionObserver {
  static instances = new Set<FakeIntersectionObserver>();
  readonly root = null;
  readonly rootMargin: string;
  readonly thresholds = [0];
  readonly scrollMargin = '0px';
  private watched = new Set<Element>();

  constructor(
    private readonly callback: Callback,
    options: IntersectionObserverInit = {},
  ) {
    this.rootMargin = options.rootMargin ?? '0px';
    FakeIntersectionObserver.instances.add(this);
  }

  observe(target: Element): void {
    this.watched.add(target);
  }
  unobserve(target: Element): void {
    this.watched.delete(target);
  }
  disconnect(): void {
    this.watched.clear();
    FakeIntersectionObserver.instances.delete(this);
  }
  takeRecords(): IntersectionObserverEntry[] {
    return [];
  }

  static watchedCount(): number {
    let count = 0;
    for (const observer of this.instances) count += observer.watched.size;
    return count;
  }

  static scrollIntoView(filter: (element: Element) => boolean = () => true): void {
    for (const observer of [...this.instances]) {
      const targets = [...observer.watched].filter(filter);
      if (targets.length === 0) continue;
      const entries = targets.map(
        (target) => ({ target, isIntersecting: true, intersectionRatio: 1 }) as unknown as IntersectionObserverEntry,
      );
      observer.callback(entries, observer);
    }
  }

  static reset(): void {
    this.instances.clear();
  }
}
