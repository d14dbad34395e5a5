// The updater plug-in: the program checks its configured endpoint and verifies a package's
// signature before it installs anything.
import { invoke } from '../core';

export interface ShellUpdate {
  version: string;
  currentVersion?: string;
  body?: string | null;
  date?: string | null;
}

export const check = () => invoke<ShellUpdate | null>('plugin:updater|check');
export const download = () => invoke<void>('plugin:updater|download');
export const install = () => invoke<void>('plugin:updater|install');
export const downloadAndInstall = () => invoke<void>('plugin:updater|download_and_install');
