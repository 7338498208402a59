import { useCallback, useState, useSyncExternalStore } from 'react';
import { currentWindow } from '@shell';
import { ActionOutcomeLine } from '../actions/action-outcome-line';
import { ActionProgressOverlay } from '../actions/action-progress-overlay';
import { ConfirmActionDialog } from '../actions/confirm-action-dialog';
import { RemoveSelectedMenu } from '../actions/remove-selected-menu';
import { useFileActions } from '../actions/use-file-actions';
import { useUndo } from '../actions/use-undo';
import { AboutDialog } from '../dialogs/about-dialog';
import { HelpDialog } from '../dialogs/help-dialog';
import { useDuplicateScan } from '../scan/use-duplicate-scan';
import { ExportMenu } from '../export/export-menu';
import { ExportProgressDialog } from '../export/export-progress-dialog';
import { useReportExport } from '../export/use-report-export';
import { MarkStore } from '../shared/selection';
import { SelectionCounter } from '../selection/selection-counter';
import { SmartSelectMenu } from '../selection/smart-select-menu';
import { useAutomaticMarking } from '../selection/use-automatic-marking';
import { AnalysisScreen } from '../screens/analysis/analysis-screen';
import { FilterScreen } from '../screens/filter/filter-screen';
import { ImportScreen } from '../screens/import/import-screen';
import { formatFileSize } from '../shared/format-file-size';
import { allCategoriesTicked, type FileTypes } from '../shared/categories';
import type { ImportedItem, ImportSource, ScanDepth, ScanType, SelectionMode } from '../shared/imported-item';
import { openUrl } from '../shared/open-url';
import { DEFAULT_SCAN_FILTERS, scanFilterArgs } from '../shared/scan-filters';
import { PRODUCT_PAGE_URL, recycleBinName } from '../shared/settings';
import { AppFooter } from './app-footer';
import { DropOverlay } from './drop-overlay';
import { ExitDialog } from './exit-dialog';
import { HelpMenu } from './help-menu';
import { canPressNext, importProblem, MESSAGES, scanRoots, type Screen } from './screen-flow';
import { TitleBar } from './title-bar';
import { useDropImport, type DragKind } from './use-drop-import';
import { useOpenedPaths } from './use-opened-paths';
import { useWindowSetup } from './use-window-setup';
import './app.css';

export function App() {
  const [screen, setScreen] = useState<Screen>('IMPORT');
  const [importSource, setImportSource] = useState<ImportSource | null>(null);
  const [importedItems, setImportedItems] = useState<ImportedItem[]>([]);
  const [systemOption, setSystemOption] = useState<string | null>(null);
  const [scanDepth, setScanDepth] = useState<ScanDepth>('all');
  const [scanType, setScanType] = useState<ScanType>('quick');
  const [selectionMode, setSelectionMode] = useState<SelectionMode>('all');
  const [fileTypes, setFileTypes] = useState<FileTypes>(allCategoriesTicked);
  const [scanFilters, setScanFilters] = useState(DEFAULT_SCAN_FILTERS);
  const [marks] = useState(() => new MarkStore());
  useSyncExternalStore(marks.subscribe, marks.getVersion);
  const selectedFiles = marks.files;
  const setSelectedFiles = marks.replace;
  const [destinationFolder, setDestinationFolder] = useState('');
  const [errorMessage, setErrorMessage] = useState('');
  const [isDragging, setIsDragging] = useState(false);
  const [dragKind, setDragKind] = useState<DragKind>('files');
  const [helpMenuOpen, setHelpMenuOpen] = useState(false);
  const [exitOpen, setExitOpen] = useState(false);
  const [aboutOpen, setAboutOpen] = useState(false);
  const [helpOpen, setHelpOpen] = useState(false);

  const scan = useDuplicateScan(fileTypes);
  const marking = useAutomaticMarking(scan.isScanning, scan.duplicateGroups, setSelectedFiles);
  const binName = recycleBinName();
  const undo = useUndo({
    groups: scan.duplicateGroups,
    setGroups: scan.setDuplicateGroups,
    setSelectedFiles,
    setErrorMessage,
    marksOf: marking.marksOf,
  });
  const actions = useFileActions({
    groups: scan.duplicateGroups,
    setGroups: scan.setDuplicateGroups,
    selectedFiles,
    setSelectedFiles,
    setErrorMessage,
    destinationFolder,
    setDestinationFolder,
    binName,
    marksOf: marking.marksOf,
    marksPending: marking.pending,
    onPutAway: undo.remember,
  });
  const { clearFailures } = actions;
  const { forget: forgetUndo } = undo;
  const reclaimBytes = marks.bytesIn(scan.duplicateGroups);
  const exporter = useReportExport(scan.duplicateGroups, setErrorMessage);

  useWindowSetup(setDestinationFolder);
  useDropImport({ setIsDragging, setDragKind, setImportSource, setScreen, setImportedItems, setErrorMessage });
  useOpenedPaths({ setImportSource, setScreen, setImportedItems, setErrorMessage });

  const handleNext = useCallback(() => {
    if (screen === 'IMPORT') {
      const problem = importProblem(importSource, importedItems);
      setErrorMessage(problem ?? '');
      if (problem === null) setScreen('FILTER');
      return;
    }
    if (screen !== 'FILTER') return;
    setErrorMessage('');
    setScreen('ANALYSIS');
    const roots = scanRoots(importSource, systemOption, importedItems);
    if (importSource === 'system' && roots.length === 0) {
      setErrorMessage(MESSAGES.noDrive);
      setScreen('IMPORT');
      return;
    }
    const depth = importSource === 'system' ? 'all' : scanDepth;
    clearFailures();
    forgetUndo();
    // File ids are paths, the same from one run to the next: marks of the
    // last run would tick the new run's groups and count in its figures.
    setSelectedFiles(new Set());
    void scan.startScan(roots, scanType, depth, selectionMode, setErrorMessage, scanFilterArgs(scanFilters));
  }, [
    screen,
    importSource,
    importedItems,
    systemOption,
    scanDepth,
    scanType,
    selectionMode,
    scanFilters,
    scan,
    clearFailures,
    forgetUndo,
    setSelectedFiles,
  ]);

  const handleBack = useCallback(() => {
    if (screen === 'FILTER') setScreen('IMPORT');
    if (screen === 'ANALYSIS') {
      setScreen('FILTER');
      scan.resetScan();
      clearFailures();
      forgetUndo();
    }
  }, [screen, scan, clearFailures, forgetUndo]);

  const handleExit = useCallback(async () => {
    await openUrl(PRODUCT_PAGE_URL);
    try {
      await currentWindow().close();
    } catch (error) {
      console.error('Failed to close window:', error);
    }
  }, []);

  const resultsShown = screen === 'ANALYSIS' && !scan.isScanning;
  let primary;
  if (screen === 'ANALYSIS') {
    primary = scan.isScanning ? (
      <button type="button" className="primary-button footer-primary danger" onClick={scan.stopScan}>
        ✕ Cancel
      </button>
    ) : (
      <RemoveSelectedMenu
        disabled={selectedFiles.size === 0 || marking.pending}
        open={actions.menuOpen}
        onToggle={actions.toggleMenu}
        onClose={actions.closeMenu}
        onChoose={actions.chooseAction}
        binName={binName}
      />
    );
  } else {
    primary = (
      <button
        type="button"
        className="primary-button footer-primary"
        disabled={screen === 'IMPORT' && !canPressNext(importSource, importedItems)}
        onClick={handleNext}
      >
        {screen === 'IMPORT' ? 'Next →' : 'Start Scan'}
      </button>
    );
  }

  return (
    <div className="app-window">
      <TitleBar onClose={() => setExitOpen(true)} />
      <main className="app-content">
        {screen === 'IMPORT' && (
          <ImportScreen
            selected={importSource}
            onSelect={setImportSource}
            importedItems={importedItems}
            setImportedItems={setImportedItems}
            systemOption={systemOption}
            setSystemOption={setSystemOption}
            scanDepth={scanDepth}
            setScanDepth={setScanDepth}
          />
        )}
        {screen === 'FILTER' && (
          <FilterScreen
            scanType={scanType}
            setScanType={setScanType}
            selectionMode={selectionMode}
            setSelectionMode={setSelectionMode}
            fileTypes={fileTypes}
            setFileTypes={setFileTypes}
            filters={scanFilters}
            setFilters={setScanFilters}
            roots={scanRoots(importSource, systemOption, importedItems)}
          />
        )}
        {screen === 'ANALYSIS' && (
          <AnalysisScreen
            scanning={scan.isScanning}
            progress={scan.scanProgress}
            duplicateGroups={scan.duplicateGroups}
            selectedFiles={marks}
            onToggleFile={marks.toggle}
            reclaimableBytes={reclaimBytes}
            skippedItems={scan.skippedItems}
            actionOutcome={
              <ActionOutcomeLine
                outcome={actions.outcome}
                onUndo={undo.offered ? () => void undo.undoLast(actions) : undefined}
              />
            }
            scanType={scanType}
            onCommandError={setErrorMessage}
            tools={<SmartSelectMenu rule={marking.rule} onChoose={marking.chooseRule} />}
            scanFigures={scan.scanFigures}
            scanStopped={scan.scanStopped}
          />
        )}
      </main>
      <AppFooter
        onBack={handleBack}
        backDisabled={screen === 'IMPORT'}
        helpMenu={
          <HelpMenu
            open={helpMenuOpen}
            onToggle={() => setHelpMenuOpen((open) => !open)}
            onClose={() => setHelpMenuOpen(false)}
            onDocumentation={() => setHelpOpen(true)}
            onAbout={() => setAboutOpen(true)}
          />
        }
        leftExtras={
          resultsShown && (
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
          )
        }
        rightExtras={resultsShown && <SelectionCounter count={selectedFiles.size} bytes={reclaimBytes} />}
        errorMessage={errorMessage}
        primary={primary}
      />
      {isDragging && <DropOverlay kind={dragKind} />}
      <ExitDialog isOpen={exitOpen} onClose={() => setExitOpen(false)} onConfirm={() => void handleExit()} />
      <AboutDialog isOpen={aboutOpen} onClose={() => setAboutOpen(false)} />
      <HelpDialog isOpen={helpOpen} onClose={() => setHelpOpen(false)} />
      <ConfirmActionDialog
        isOpen={actions.confirmOpen}
        onClose={actions.closeConfirm}
        onConfirm={() => void actions.handleConfirmAction()}
        fileCount={selectedFiles.size}
        totalSize={formatFileSize(reclaimBytes)}
        mode={actions.actionMode}
        targetPath={destinationFolder}
        onBrowse={() => void actions.browseDestination()}
        binName={binName}
        lostGroups={actions.lostGroups}
        lossAcknowledged={actions.lossAcknowledged}
        onAcknowledgeLoss={actions.setLossAcknowledged}
        onKeepOneCopyOfEach={actions.keepOneCopyOfEach}
        keepStructure={actions.keepStructure}
        onKeepStructureChange={actions.setKeepStructure}
      />
      <ExportProgressDialog
        isOpen={exporter.exportState.open}
        progress={exporter.exportState.progress}
        status={exporter.exportState.status}
        totalItems={exporter.exportState.total}
        format={exporter.exportFormat}
      />
      <ActionProgressOverlay
        isOpen={actions.actionRunning}
        progressData={actions.actionProgress}
        onCancel={() => void actions.cancelAction()}
      />
    </div>
  );
}
