import { useCallback, useState, useSyncExternalStore } from 'react';
import { ActionOutcomeLine } from '../actions/action-outcome-line';
import { ActionProgressOverlay } from '../actions/action-progress-overlay';
import { ChosenActionDialog } from '../actions/confirm-action-dialog';
import { RemoveSelectedMenu } from '../actions/remove-selected-menu';
import { useActionChoice } from '../actions/use-action-choice';
import { useActionOverlay } from '../actions/use-action-overlay';
import { useFileAction } from '../actions/use-file-action';
import { useUndo } from '../actions/use-undo';
import { AboutDialog } from '../dialogs/about-dialog';
import { HelpDialog } from '../dialogs/help-dialog';
import { useDuplicateScan } from '../scan/use-duplicate-scan';
import { ExportMenu } from '../export/export-menu';
import { ExportProgressDialog } from '../export/export-progress-dialog';
import { useReportExport } from '../export/use-report-export';
import { SelectionCounter } from '../selection/selection-counter';
import { SmartSelectMenu } from '../selection/smart-select-menu';
import { useAutomaticMarking } from '../selection/use-automatic-marking';
import { AnalysisScreen } from '../screens/analysis/analysis-screen';
import { FilterScreen } from '../screens/filter/filter-screen';
import { ImportScreen } from '../screens/import/import-screen';
import { formatFileSize } from '../shared/format-file-size';
import { openUrl } from '../shared/open-url';
import { PRODUCT_PAGE_URL, recycleBinName } from '../shared/settings';
import { useSlot } from '../shared/slot';
import { AppFooter } from './app-footer';
import { closeWindow } from './close-window';
import { DropOverlay } from './drop-overlay';
import { ExitDialog } from './exit-dialog';
import { FaultBoundary } from './fault-boundary';
import { HelpMenu } from './help-menu';
import { RunStore, useChoices, useFlow } from './run-store';
import { canPressNext, scanRoots } from './screen-flow';
import { TitleBar } from './title-bar';
import { useDropImport } from './use-drop-import';
import { useOpenedPaths } from './use-opened-paths';
import { useRunFlow } from './use-run-flow';
import { useWindowChrome } from './use-window-chrome';
import { useWindowSetup } from './use-window-setup';
import './app.css';

export function App() {
  const [run] = useState(() => new RunStore());
  return (
    <FaultBoundary onStartOver={run.startOver}>
      <AppWindow run={run} />
    </FaultBoundary>
  );
}

async function exitToProductPage(): Promise<void> {
  await openUrl(PRODUCT_PAGE_URL);
  await closeWindow();
}

// The choices each screen shows and sets.
const IMPORT_CHOICES = ['importSource', 'importedItems', 'systemOption', 'scanDepth'] as const;
const FILTER_CHOICES = ['scanType', 'selectionMode', 'fileTypes', 'scanFilters'] as const;

function ImportStep({ run }: { run: RunStore }) {
  return <ImportScreen {...useChoices(run, IMPORT_CHOICES)} />;
}

function FilterStep({ run }: { run: RunStore }) {
  const choices = useChoices(run, FILTER_CHOICES);
  const importSource = useFlow(run, (state) => state.importSource);
  const systemOption = useFlow(run, (state) => state.systemOption);
  const importedItems = useFlow(run, (state) => state.importedItems);
  return <FilterScreen {...choices} roots={scanRoots(importSource, systemOption, importedItems)} />;
}

function AppWindow({ run }: { run: RunStore }) {
  const screen = useFlow(run, (state) => state.screen);
  const errorMessage = useFlow(run, (state) => state.errorMessage);
  const destinationFolder = useFlow(run, (state) => state.destinationFolder);
  const fileTypes = useFlow(run, (state) => state.fileTypes);
  const scanType = useFlow(run, (state) => state.scanType);
  const nextAllowed = useFlow(run, (state) => canPressNext(state.importSource, state.importedItems));
  const { marks } = run;
  useSyncExternalStore(marks.subscribe, marks.getVersion);
  const outcome = useSlot(run.outcome);
  const chrome = useWindowChrome();
  const setDestination = run.chooser('destinationFolder');

  const scan = useDuplicateScan(fileTypes, run.results);
  const marking = useAutomaticMarking(scan.isScanning, scan.duplicateGroups, marks.replace);
  const binName = recycleBinName();
  const overlay = useActionOverlay(run.outcome);
  const undo = useUndo({
    overlay,
    results: run.results,
    marks,
    showMessage: run.showMessage,
    marksOf: marking.marksOf,
  });
  const choice = useActionChoice({
    groups: scan.duplicateGroups,
    marks,
    marksPending: marking.pending,
    setDestination,
  });
  const confirmAction = useFileAction({
    overlay,
    choice,
    results: run.results,
    marks,
    destination: destinationFolder,
    marksOf: marking.marksOf,
    marksPending: marking.pending,
    showMessage: run.showMessage,
    onPutAway: undo.remember,
  });
  const flow = useRunFlow(run, scan, undo.forget);
  const reclaimBytes = marks.bytesIn(scan.duplicateGroups);
  const exporter = useReportExport(scan.duplicateGroups, run.showMessage);

  const showImport = useCallback(() => run.dispatch({ type: 'showImport' }), [run]);
  const importTargets = {
    setImportSource: run.chooser('importSource'),
    showImport,
    setImportedItems: run.chooser('importedItems'),
    setErrorMessage: run.showMessage,
  };
  useWindowSetup(setDestination);
  useDropImport({ ...importTargets, setIsDragging: chrome.drop.setIsDragging, setDragKind: chrome.drop.setDragKind });
  useOpenedPaths(importTargets);

  const resultsShown = screen === 'ANALYSIS' && !scan.isScanning;
  let primary;
  if (screen === 'ANALYSIS') {
    primary = scan.isScanning ? (
      <button type="button" className="primary-button footer-primary danger" onClick={scan.stopScan}>
        ✕ Cancel
      </button>
    ) : (
      <RemoveSelectedMenu
        disabled={marks.size === 0 || marking.pending}
        open={choice.menuOpen}
        onToggle={choice.toggleMenu}
        onClose={choice.closeMenu}
        onChoose={choice.choose}
        binName={binName}
      />
    );
  } else {
    primary = (
      <button
        type="button"
        className="primary-button footer-primary"
        disabled={screen === 'IMPORT' && !nextAllowed}
        onClick={flow.next}
      >
        {screen === 'IMPORT' ? 'Next →' : 'Start Scan'}
      </button>
    );
  }

  return (
    <div className="app-window">
      <TitleBar onClose={chrome.exit.show} />
      <main className="app-content">
        {screen === 'IMPORT' && <ImportStep run={run} />}
        {screen === 'FILTER' && <FilterStep run={run} />}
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
              <ActionOutcomeLine outcome={outcome} onUndo={undo.offered ? () => void undo.undoLast() : undefined} />
            }
            scanType={scanType}
            onCommandError={run.showMessage}
            tools={<SmartSelectMenu rule={marking.rule} onChoose={marking.chooseRule} />}
            scanFigures={scan.scanFigures}
            scanStopped={scan.scanStopped}
          />
        )}
      </main>
      <AppFooter
        onBack={flow.back}
        backDisabled={screen === 'IMPORT'}
        helpMenu={
          <HelpMenu
            open={chrome.helpMenu.open}
            onToggle={chrome.helpMenu.toggle}
            onClose={chrome.helpMenu.close}
            onDocumentation={chrome.help.show}
            onAbout={chrome.about.show}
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
        rightExtras={resultsShown && <SelectionCounter count={marks.size} bytes={reclaimBytes} />}
        errorMessage={errorMessage}
        primary={primary}
      />
      {chrome.drop.isDragging && <DropOverlay kind={chrome.drop.dragKind} />}
      <ExitDialog isOpen={chrome.exit.open} onClose={chrome.exit.close} onConfirm={() => void exitToProductPage()} />
      <AboutDialog isOpen={chrome.about.open} onClose={chrome.about.close} />
      <HelpDialog isOpen={chrome.help.open} onClose={chrome.help.close} />
      <ChosenActionDialog
        choice={choice}
        onConfirm={() => void confirmAction()}
        fileCount={marks.size}
        totalSize={formatFileSize(reclaimBytes)}
        targetPath={destinationFolder}
        binName={binName}
      />
      <ExportProgressDialog
        isOpen={exporter.exportState.open}
        progress={exporter.exportState.progress}
        status={exporter.exportState.status}
        totalItems={exporter.exportState.total}
        format={exporter.exportFormat}
      />
      <ActionProgressOverlay
        isOpen={overlay.running}
        progressData={overlay.progress}
        onCancel={() => void overlay.cancel()}
      />
    </div>
  );
}
