// A posted take plays in the artifact view once its parts are put together again (by code of
// its own, fetched when a take is first played).
import { artifactPreparers } from '../artifacts/artifactKinds';
import { backend } from '../backend/client';

artifactPreparers.take = (artifact, attachment) => {
  if (!artifact.attachmentId || !attachment.url || !attachment.meta) return Promise.reject(new Error("the take's manifest could not be read"));
  const [attachmentId, url, bucket] = [artifact.attachmentId, attachment.url, attachment.meta.bucket];
  return import('./assembleTake').then(({ assembleTake }) => assembleTake(backend(), attachmentId, url, bucket));
};
