import { useCallback, useMemo, type Dispatch, type SetStateAction } from 'react';
import { ActionProgressOverlay } from '../actions/action-progress-overlay';
import { ConfirmActionDialog } from '../actions/confirm-action-dialog';
import { RemoveSelectedMenu } from '../actions/remove-selected-menu';
import { useFileActions } from '../actions/use-file-actions';
import { ExportMenu } from '../export/export-menu';
import { ExportProgressDialog } from '../export/export-progress-dialog';
import { useReportExport } from '../export/use-report-export';
import type { DuplicateScan } from '../scan/use-duplicate-scan';
import type { AnalysisScreenProps } from '../screens/analysis/analysis-screen';
import { formatFileSize } from '../shared/format-file-size';
import { recycleBinName } from '../shared/settings';
import { SelectionCounter } from '../selection/selection-counter';
import { markedBytes, toggleFile } from '../selection/selection';
import { useAutomaticMarking } from '../selection/use-automatic-marking';

interface ResultsToolsOptions {
  scan: DuplicateScan;
  selectedFiles: Set<string>;
  setSelectedFiles: Dispatch<SetStateAction<Set<string>>>;
  setErrorMessage: (message: string) => void;
  destinationFolder: string;
  setDestinationFolder: (folder: string) => void;
}

// Everything the results screen adds to the window: the selection and its
// automatic marking, the footer's export menu, counter and removal menu, and
// the action and export dialogs.
export function useResultsTools({
  scan,
  selectedFiles,
  setSelectedFiles,
  setErrorMessage,
  destinationFolder,
  setDestinationFolder,
}: ResultsToolsOptions) {
  const groups = scan.duplicateGroups;
  useAutomaticMarking(scan.isScanning, groups, setSelectedFiles);
  const reclaimableBytes = useMemo(() => markedBytes(groups, selectedFiles), [groups, selectedFiles]);
  const onToggleFile = useCallback((id: string) => setSelectedFiles((selection) => toggleFile(selection, id)), [setSelectedFiles]);
  const actions = useFileActions({
    groups,
    setGroups: scan.setDuplicateGroups,
    selectedFiles,
    setSelectedFiles,
    setErrorMessage,
    destinationFolder,
    setDestinationFolder,
  });
  const exporter = useReportExport(groups, setErrorMessage);
  const binName = recycleBinName();

  // The screen's props but the scan method, which the root holds.
  const analysisProps: Omit<AnalysisScreenProps, 'scanType'> = {
    scanning: scan.isScanning,
    progress: scan.scanProgress,
    duplicateGroups: groups,
    selectedFiles,
    onToggleFile,
    reclaimableBytes,
    skippedFiles: scan.skippedFiles,
  };

  return {
    analysisProps,
    exportMenu: (
      <>
        <span className="thin-separator" aria-hidden="true" />
        <ExportMenu
          format={exporter.exportFormat}
          open={exporter.menuOpen}
          onToggle={exporter.toggleMenu}
          onClose={exporter.closeMenu}
          onChoose={exporter.chooseFormat}
        />
      </>
    ),
    counter: <SelectionCounter count={selectedFiles.size} bytes={reclaimableBytes} />,
    removeMenu: (
      <RemoveSelectedMenu
        disabled={selectedFiles.size === 0}
        open={actions.menuOpen}
        onToggle={actions.toggleMenu}
        onClose={actions.closeMenu}
        onChoose={actions.chooseAction}
        binName={binName}
      />
    ),
    dialogs: (
      <>
        <ConfirmActionDialog
          isOpen={actions.confirmOpen}
          onClose={actions.closeConfirm}
          onConfirm={() => void actions.handleConfirmAction()}
          fileCount={selectedFiles.size}
          totalSize={formatFileSize(reclaimableBytes)}
          mode={actions.actionMode}
          targetPath={destinationFolder}
          onBrowse={() => void actions.browseDestination()}
          binName={binName}
        />
        <ExportProgressDialog
          isOpen={exporter.exportState.open}
          progress={exporter.exportState.progress}
          status={exporter.exportState.status}
          totalItems={exporter.exportState.total}
          format={exporter.exportFormat}
        />
        <ActionProgressOverlay isOpen={actions.actionRunning} progressData={actions.actionProgress} onCancel={actions.cancelAction} />
      </>
    ),
  };
}
