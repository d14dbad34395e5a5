// The notification plug-in: permission, and sending a title and a body to the desktop.
import { invoke } from '../core';

export type Permission = 'granted' | 'denied' | 'default';

export const isPermissionGranted = () => invoke<boolean>('plugin:notification|is_permission_granted');
export const requestPermission = () => invoke<Permission>('plugin:notification|request_permission');
export const sendNotification = (title: string, body: string) =>
  invoke<void>('plugin:notification|notify', { options: { title, body } });
