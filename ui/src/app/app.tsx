export function App() {
  return <div className="app-window">Twinsweep</div>;
}
