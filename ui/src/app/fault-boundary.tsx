import { Component, Fragment, type ErrorInfo, type ReactNode } from 'react';
import { closeWindow } from './close-window';
import { TitleBar } from './title-bar';
import { WindowQuestion } from './window-question';

interface FaultBoundaryProps {
  // Puts the run's state back to its first screen.
  onStartOver: () => void;
  children: ReactNode;
}

interface FaultBoundaryState {
  failed: boolean;
  // Moves on with each start over, so everything below starts afresh.
  generation: number;
}

// A fault while drawing the window would leave a frameless window with
// nothing in it and no way to close it. Below this boundary it shows a card
// instead that closes the window or starts the run over.
export class FaultBoundary extends Component<FaultBoundaryProps, FaultBoundaryState> {
  state: FaultBoundaryState = { failed: false, generation: 0 };

  static getDerivedStateFromError(): Partial<FaultBoundaryState> {
    return { failed: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('The window failed to draw:', error, info.componentStack);
  }

  private readonly startOver = () => {
    this.props.onStartOver();
    this.setState((state) => ({ failed: false, generation: state.generation + 1 }));
  };

  render(): ReactNode {
    if (this.state.failed) return <FaultCard onStartOver={this.startOver} />;
    return <Fragment key={this.state.generation}>{this.props.children}</Fragment>;
  }
}

function FaultCard({ onStartOver }: { onStartOver: () => void }) {
  const close = () => void closeWindow();
  return (
    <div className="app-window">
      <TitleBar onClose={close} />
      <WindowQuestion question="fault" onQuiet={close} onStrong={onStartOver} />
    </div>
  );
}
