-- gcs.csv: code, "name", datum code, "datum name", semi-major axis (metres),
-- inverse flattening (empty for a sphere), ellipsoid code, prime meridian
-- longitude, its angle unit code
SELECT g.code || ',"' || replace(g.name, '"', '') || '",' || g.datum_code || ',"' ||
       replace(d.name, '"', '') || '",' || (e.semi_major_axis * u.conv_factor) || ',' ||
       coalesce(nullif(e.inv_flattening, 0), e.semi_major_axis / (e.semi_major_axis - e.semi_minor_axis), '') ||
       ',' || d.ellipsoid_code || ',' || pm.longitude || ',' || pm.uom_code
FROM geodetic_crs g
JOIN geodetic_datum d ON d.auth_name = g.datum_auth_name AND d.code = g.datum_code
JOIN ellipsoid e ON e.auth_name = d.ellipsoid_auth_name AND e.code = d.ellipsoid_code
JOIN unit_of_measure u ON u.auth_name = e.uom_auth_name AND u.code = e.uom_code
JOIN prime_meridian pm ON pm.auth_name = d.prime_meridian_auth_name AND pm.code = d.prime_meridian_code
WHERE g.auth_name = 'EPSG' AND g.type IN ('geographic 2D', 'geographic 3D') AND d.ellipsoid_auth_name = 'EPSG'
ORDER BY CAST(g.code AS INTEGER);
