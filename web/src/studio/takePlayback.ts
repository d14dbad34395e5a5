// A posted take plays in the artifact view once its parts are put together again.
import { artifactPreparers } from '../artifacts/artifactKinds';
import { backend } from '../backend/client';
import { assembleTake } from './assembleTake';

artifactPreparers.take = (artifact, attachment) => {
  if (!artifact.attachmentId || !attachment.url || !attachment.meta) return Promise.reject(new Error("the take's manifest could not be read"));
  return assembleTake(backend(), artifact.attachmentId, attachment.url, attachment.meta.bucket);
};
