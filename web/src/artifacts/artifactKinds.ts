// Artifacts whose attachment is not itself something to show are made playable first, by the
// feature that knows them: the Studio puts a take's parts together into one local video. Until a
// kind has its preparer here, its card shows its poster and does not open.
import type { Artifact } from '../cards/card';
import type { ArtifactKind } from './artifactRules';
import type { SignedAttachment } from '../attachments/useSignedAttachment';

export type ArtifactPreparer = (artifact: Artifact, attachment: SignedAttachment) => Promise<string>;

export const artifactPreparers: Partial<Record<Exclude<ArtifactKind, 'media'>, ArtifactPreparer>> = {};
