export interface ProgressBarProps {
  label: string;
  value: number;
  // Smallest width shown, in percent, so that a start at 0 still shows a sliver.
  minimum?: number;
  className: string;
}

// A track with a bar `value` percent wide; the class names the look
// (`<className>-track` and `<className>-bar`).
export function ProgressBar({ label, value, minimum = 0, className }: ProgressBarProps) {
  return (
    <div
      className={`${className}-track`}
      role="progressbar"
      aria-label={label}
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={value}
    >
      <div className={`${className}-bar`} style={{ width: `${Math.max(minimum, value)}%` }} />
    </div>
  );
}
