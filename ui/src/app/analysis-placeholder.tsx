// Stands in for the results screen until it is wired into App.
export function AnalysisPlaceholder({ scanning, progress }: { scanning: boolean; progress: number }) {
  return (
    <section className="screen" aria-label="Analysis">
      <header className="screen-header">
        <div>
          <h2 className="screen-title">Analysis</h2>
          <p className="screen-subtitle">{scanning ? `Scanning... ${Math.floor(progress)}%` : 'Scan finished'}</p>
        </div>
      </header>
    </section>
  );
}
