export function DialogHeader({
  title,
  onClose,
  className,
}: {
  title: string;
  onClose: () => void;
  className?: string;
}) {
  return (
    <header className={`info-dialog-header ${className ?? ''}`}>
      <h2>{title}</h2>
      <button type="button" className="icon-button" aria-label="Close" onClick={onClose}>
        <img src="/close.svg" alt="" width={16} height={16} />
      </button>
    </header>
  );
}
