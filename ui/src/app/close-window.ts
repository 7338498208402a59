import { currentWindow } from '@shell';

// Closes the window through the shell, which ends the application with it.
export async function closeWindow(): Promise<void> {
  try {
    await currentWindow().close();
  } catch (error) {
    console.error('Failed to close window:', error);
  }
}
