import { invokeCommand } from './backend';

// Hands an address to the system's default program. A failure is only logged:
// the caller's dialog stays as it is.
export async function openUrl(url: string): Promise<boolean> {
  try {
    await invokeCommand('open_url', { url });
    return true;
  } catch (error) {
    console.error('Failed to open URL:', error);
    return false;
  }
}
