import { formatFileSize } from '../../shared/format-file-size';
import type { DriveInfo } from '../../shared/imported-item';

export function driveOptionText(drive: DriveInfo): string {
  const size = drive.total_space > 0 ? `(${formatFileSize(drive.total_space)})` : '';
  return `${drive.name} ${size} - ${drive.mount_point}`;
}

interface DrivePanelProps {
  drives: DriveInfo[];
  systemOption: string | null;
  setSystemOption: (mountPoint: string) => void;
}

export function DrivePanel({ drives, systemOption, setSystemOption }: DrivePanelProps) {
  return (
    <div className="drive-panel">
      <h3 className="drive-panel-heading caps">System Scan Scope</h3>
      <label className="caps muted" htmlFor="target-drive">
        Target Drive Selection
      </label>
      <select
        id="target-drive"
        className="drive-select"
        value={systemOption ?? ''}
        onChange={(event) => setSystemOption(event.target.value)}
      >
        {drives.map((drive) => (
          <option key={drive.id} value={drive.mount_point}>
            {driveOptionText(drive)}
          </option>
        ))}
      </select>
      {systemOption !== null && (
        <div className="drive-info" role="note">
          <img src="/disk.svg" alt="" width={24} height={24} />
          <div>
            <p className="drive-info-target">Targeting Directory: {systemOption}</p>
            <p className="drive-info-line">Only files within {systemOption} will be scanned recursively.</p>
          </div>
        </div>
      )}
    </div>
  );
}
