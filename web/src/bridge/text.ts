/** The first `limit` characters, counted by code points so no character is ever cut in two. */
export function cutText(text: string, limit: number): string {
  const points = Array.from(text);
  return points.length <= limit ? text : points.slice(0, limit).join('');
}
