/** A stable index in 0..count-1 for a seed (a handle, an account id), so a face keeps its tone. */
export function faceToneIndex(seed: string, count: number): number {
  if (!Number.isInteger(count) || count <= 0) throw new Error(`faceToneIndex: count must be a positive integer, got ${count}`);
  let hash = 0;
  for (const char of seed) hash = (hash * 31 + char.charCodeAt(0)) % 9973;
  return hash % count;
}
