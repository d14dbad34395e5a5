// Where uploads go and what their messages are: the uploader's folder, a random name.

export const ATTACHMENTS_BUCKET = 'attachments';

export function audioExtension(type: string): string {
  if (type.includes('mp4') || type.includes('aac')) return 'm4a';
  if (type.includes('ogg')) return 'ogg';
  return 'webm';
}

export function fileExtension(name: string): string {
  const dot = name.lastIndexOf('.');
  const ext = dot < 0 ? '' : name.slice(dot + 1).toLowerCase().replace(/[^a-z0-9]/g, '');
  return ext || 'bin';
}

export function fileMessageKind(type: string): 'image' | 'audio' | 'file' {
  if (type.startsWith('image/')) return 'image';
  if (type.startsWith('audio/')) return 'audio';
  return 'file';
}

export function objectPath(userId: string, extension: string, uuid: string = crypto.randomUUID()): string {
  return `${userId}/${uuid}.${extension}`;
}

export interface DispatchTarget {
  runner_id: string | null;
  runtime_id: string | null;
}

export const USUAL_TARGET: DispatchTarget = { runner_id: null, runtime_id: null };

/** A message sent with a target names the device always, the model only when one is chosen. */
export function targetColumns(target: DispatchTarget | null | undefined): Partial<DispatchTarget> {
  if (!target) return {};
  return target.runtime_id ? { runner_id: target.runner_id, runtime_id: target.runtime_id } : { runner_id: target.runner_id };
}
