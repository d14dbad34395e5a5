// The opener plug-in: mail, telephone and web addresses open with the system; files are shown
// in their folder.
import { invoke } from '../core';

export const openUrl = (url: string) => invoke<void>('plugin:opener|open_url', { url });
export const revealItemInDir = (path: string) => invoke<void>('plugin:opener|reveal_item_in_dir', { path });
